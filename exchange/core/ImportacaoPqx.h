#pragma once
// Reading, checking and importing a programming exchange file (.PQX). The window and the command
// line drive the same object: Le_Arquivo (read and check every row), Define_Filtro and
// Aplica_Filtro (choose rows), Importa (replace the stored programming of the chosen
// establishments and financing types in one transaction, then recompute values and increments),
// and the rejection report.
#include "base/Falha.h"
#include "exchange/core/ArquivoPqx.h"
#include "exchange/core/Rejeicoes.h"
#include "programming/core/RecalculaProgramacao.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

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

// What an import wrote: the rows, and what the passes after them did.
struct ResultadoImportacaoPqx {
    qsizetype gravadas = 0;
    ResultadoRecalculo recalculo;
};

// A write of the import that failed half way (rolled back); message() names the item.
class FalhaImportacao : public Falha
{
public:
    using Falha::Falha;
};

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
    // Chooses the rows the filter selects. Throws Recusa when the filter refuses its code and
    // DbError, with the rows left as they were.
    void Aplica_Filtro();
    // Replaces the stored programming of the chosen rows' establishments and financing types in
    // one transaction, then runs the passes after a write. Before the commit nothing is written
    // and it throws: Recusa (the filter refused its code, or no row chosen), LockConflictError (another user holds the
    // rows), FalhaImportacao (a write failed; names the item), DbError, Cancelado. After the commit it returns the rows
    // written and what the passes did.
    ResultadoImportacaoPqx Importa(Progress &progress);
    // The rejection report under the name the caller chose; the path written. Throws Falha when it
    // was not written.
    QString Grava_Rejeicoes(const QString &escolhido);

    const QString &arquivo() const { return m_arquivo; }
    // The lines read, in the file's order; a line is made when asked for (the grid asks only for
    // those it shows).
    qsizetype quantidadeLinhas() const { return qsizetype(m_linhas.size()); }
    LinhaImportacao linha(qsizetype i) const;
    bool selecionada(qsizetype i) const { return m_linhas[size_t(i)].selecionada; }
    const ListaRejeicoesArquivo &rejeicoes() const { return m_rejeicoes; }
    qsizetype selecionadas() const;
    // What the passes after the last import did (which of them are left to run again).
    const ResultadoRecalculo &recalculo() const { return m_recalculo; }

private:
    // A line as it is kept: a state's file has a million of them over a few thousand distinct
    // codes, so its texts are numbers in m_textos (the competence is the file's one).
    struct Linha {
        quint32 numero = 0;
        quint32 uid = 0, pa = 0, tpfin = 0, napu = 0;
        bool erro = false, selecionada = false;
        qint64 quantidade = 0;
        Money valorUnitario, valorOrcado;
    };
    quint32 texto(const QString &t);
    void checaEmPartes(const QString &cmp, Progress &progress);
    void checaLinha(LinhaImportacao &l);
    void rejeita(const LinhaImportacao &l, const QString &mensagem);

    AppContext &m_ctx;
    std::unique_ptr<RulesCache> m_rules;
    ResultadoRecalculo m_recalculo;
    QString m_arquivo;
    QString m_cmp;
    std::vector<Linha> m_linhas;
    QList<QString> m_textos;
    QHash<QString, quint32> m_indices;
    // The rejections found while checking, by line, before they are put in the file's order.
    struct Pendente {
        quint32 linha = 0, mensagem = 0;
    };
    std::vector<Pendente> m_pendentes;
    QStringList m_mensagens;
    quint32 m_atual = 0; // the line being checked
    ListaRejeicoesArquivo m_rejeicoes;
    std::optional<ItemFiltro> m_item;
    QString m_codigo;
    QSet<QString> m_financ{QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")};
};

inline const QString MSG_NADA_A_IMPORTAR = QStringLiteral("Nenhuma Linha Selecionada. Nada a Importar.");
// The two warnings of programming held by another user.
inline const QString MSG_PQX_BLOQUEADA = QStringLiteral("A Programação desse estabelecimento está sendo alterada por "
                                                        "outro usuário!\n\n               Enquanto isso a ficha "
                                                        "orçamentária ficará BLOQUEADA.");
inline const QString MSG_PQX_IMPOSSIVEL = QStringLiteral("Impossivel Importar Programação");
// Two imports of the same establishments at once: the one that committed second finds the other's rows.
inline const QString MSG_IMPORTACAO_SIMULTANEA =
    QStringLiteral("Outro usuário importou a programação desses estabelecimentos ao mesmo tempo: nada foi importado "
                   "por esta importação. Confira a programação e, se preciso, importe novamente.");

inline const QString MSG_COMPETENCIA_DIFERENTE =
    QStringLiteral("Competencia do arquivo diferente da competencia do PQX Zelvano");

} // namespace pqx
