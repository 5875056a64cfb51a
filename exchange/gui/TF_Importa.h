#pragma once
// "Importação da PQX": reads a .PQX file, checks its rows, chooses rows by filter and imports them.
#include "exchange/core/ImportacaoPqx.h"
#include "exchange/gui/ImportacaoJanela.h"

namespace pqx
{

class TF_Importa : public ImportacaoJanela
{
    Q_OBJECT
public:
    explicit TF_Importa(AppContext &ctx, QWidget *parent = nullptr);
    ImportacaoPqx &logica() { return m_logica; }

protected:
    void antesDeAbrir() override;
    bool le(const QString &path, Progress &p) override;
    bool filtra(bool mostraMensagem) override;
    bool importa(Progress &p) override;
    const ListaRejeicoesArquivo &rejeicoes() const override { return m_logica.rejeicoes(); }
    QString gravaRejeicoes(const QString &escolhido) override { return m_logica.Grava_Rejeicoes(escolhido); }
    QString arquivo() const override { return m_logica.arquivo(); }

private:
    ImportacaoPqx m_logica;
};

} // namespace pqx
