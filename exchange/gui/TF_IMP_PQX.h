#pragma once
// "Importação do Acompanhamento Físico Orçamentário do KWT": reads the follow-up file and replaces
// the stored follow-up of the chosen rows.
#include "exchange/core/ImportacaoAcompanhamento.h"
#include "exchange/gui/ImportacaoJanela.h"

namespace pqx
{

class TF_IMP_PQX : public ImportacaoJanela
{
    Q_OBJECT
public:
    explicit TF_IMP_PQX(AppContext &ctx, QWidget *parent = nullptr);
    ImportacaoAcompanhamento &logica() { return m_logica; }

protected:
    bool le(const QString &path, Progress &p) override;
    bool filtra(bool mostraMensagem) override;
    bool importa(Progress &p) override;
    const ListaRejeicoesArquivo &rejeicoes() const override { return m_logica.rejeicoes(); }
    QString gravaRejeicoes(const QString &escolhido) override { return m_logica.Grava_Rejeicoes(escolhido); }
    QString arquivo() const override { return m_logica.arquivo(); }

private:
    ImportacaoAcompanhamento m_logica;
};

} // namespace pqx
