#pragma once
// Importing the follow-up file of the outpatient system into S_PRD: read, choose rows with the
// import filter, replace the follow-up of the chosen establishments and financing types in one
// transaction. Nothing is checked against the registry or the working competence.
#include "exchange/core/ArquivoAcompanhamento.h"
#include "exchange/core/Rejeicoes.h"

#include <QSet>

namespace pqx
{

class Progress;

struct LinhaAcompanhamentoGrade : LinhaAcompanhamento {
    QString financiamento; // "PAB", "MAC", "FAEC"; "ERRO" for another code (never chosen)
    QString nivel;         // level name, or the raw code
    bool selecionada = false;
};

// The file grid: 15 headings and the text of a cell (column 0 "SELEC" when chosen).
QStringList Titulos_Grade_Acompanhamento();
QString Celula_Acompanhamento(const LinhaAcompanhamentoGrade &l, int coluna);

class ImportacaoAcompanhamento
{
public:
    explicit ImportacaoAcompanhamento(AppContext &ctx) : m_ctx(ctx) {}

    // Reads the file; one that is refused throws (Recusa when empty or none was chosen, Falha
    // otherwise) and no rows are kept.
    void Le_Arquivo(const QString &path, Progress &progress);
    void Define_Filtro(std::optional<ItemFiltro> item, const QString &codigo, const QSet<QString> &financiamentos);
    // Throws Recusa when the filter refuses its code and DbError, with the rows left as they were.
    void Aplica_Filtro();
    // Replaces the stored follow-up of the chosen rows and returns how many were written: 0 when
    // none was chosen (nothing changed). A refused filter (Recusa), a database failure (DbError)
    // or a cancel (Cancelado) leaves the stored follow-up as it was.
    qsizetype Importa(Progress &progress);
    // The rejection report under the name the caller chose; the path written. Throws Falha when it
    // was not written.
    QString Grava_Rejeicoes(const QString &escolhido);

    const QString &arquivo() const { return m_arquivo; }
    const QList<LinhaAcompanhamentoGrade> &linhas() const { return m_linhas; }
    const ListaRejeicoesArquivo &rejeicoes() const { return m_rejeicoes; }
    qsizetype selecionadas() const;

private:
    AppContext &m_ctx;
    QString m_arquivo;
    QList<LinhaAcompanhamentoGrade> m_linhas;
    ListaRejeicoesArquivo m_rejeicoes;
    std::optional<ItemFiltro> m_item;
    QString m_codigo;
    QSet<QString> m_financ{QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")};
};

inline const QString MSG_ACOMPANHAMENTO_GRAVADO = QStringLiteral("PQX GRAVADA COM SUCESSO");

} // namespace pqx
