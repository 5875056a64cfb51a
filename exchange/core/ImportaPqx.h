#pragma once
// Reading, checking and importing a programming exchange file (.PQX). The window and the command
// line drive the same object: Le_Arquivo (read and check every row), Define_Filtro and
// Aplica_Filtro (choose rows), Importa (replace the stored programming of the chosen
// establishments and financing types in one transaction, then recompute values and increments),
// and the rejection report.
#include "exchange/core/ArquivoPqx.h"
#include "exchange/core/Rejeicoes.h"
#include "programming/core/RecalculaProgramacao.h"

#include <QSet>
#include <memory>

namespace pqx
{

class Progress;
class RulesCache;

struct LinhaImportacao : LinhaPqx {
    QString financiamento; // "PAB", "MAC", "FAEC" or "ERRO"
    QString nivel;         // level name, or the raw code when it is not 1 to 5
    bool erro = false;     // STATUS "ERRO"
    bool selecionada = false;
};

// The file grid: headings and the text of a cell (column 0 "SELEC", 9 "STATUS").
QStringList Titulos_Grade_Importacao();
QString Celula_Importacao(const LinhaImportacao &l, int coluna);

class ImportacaoPqx
{
public:
    explicit ImportacaoPqx(AppContext &ctx);
    ~ImportacaoPqx();
    ImportacaoPqx(ImportacaoPqx &&) noexcept;

    // Reads and checks the file. A file that is refused throws and no rows are kept: Recusa when it
    // is empty or its competence has no procedure table, Falha when a line is damaged or the file
    // cannot be read, DbError, Cancelado.
    void Le_Arquivo(const QString &path, Progress &progress);

    // Filter: the chosen radio item (none: nullopt), its code and the checked financing names.
    void Define_Filtro(std::optional<ItemFiltro> item, const QString &codigo, const QSet<QString> &financiamentos);
    // False when the filter refused its code (message shown, rows left as they were).
    bool Aplica_Filtro();
    // True when rows were imported (and the values and increments brought up to date).
    bool Importa(Progress &progress);
    // The rejection report; empty when cancelled or failed.
    QString Grava_Rejeicoes(const QString &escolhido = {});

    const QString &arquivo() const { return m_arquivo; }
    const QList<LinhaImportacao> &linhas() const { return m_linhas; }
    const ListaRejeicoesArquivo &rejeicoes() const { return m_rejeicoes; }
    qsizetype selecionadas() const;
    // What the passes after the last import did (which of them are left to run again).
    const ResultadoRecalculo &recalculo() const { return m_recalculo; }

private:
    void checaLinha(LinhaImportacao &l);
    void rejeita(const LinhaImportacao &l, const QString &mensagem);

    AppContext &m_ctx;
    std::unique_ptr<RulesCache> m_rules;
    ResultadoRecalculo m_recalculo;
    QString m_arquivo;
    QList<LinhaImportacao> m_linhas;
    ListaRejeicoesArquivo m_rejeicoes;
    std::optional<ItemFiltro> m_item;
    QString m_codigo;
    QSet<QString> m_financ{QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")};
};

inline const QString MSG_COMPETENCIA_DIFERENTE =
    QStringLiteral("Competencia do arquivo diferente da competencia do PQX Zelvano");

} // namespace pqx
