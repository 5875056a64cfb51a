#pragma once
// The history of what users changed in the programming and the values (S_HIST, S_HIST_ITEM): one
// entry per user action or batch, with its items, the old and new of each change. It is written
// only by the stores, in the transaction of the change it records, so that a rollback (a cancel,
// an error) leaves no history of what did not happen. The program never edits an entry; only the
// clearing of old entries removes them (see ConsultaHistorico.h).
#include "base/Money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace pqx
{

class Transaction;
class BulkWriter;
struct Cell;
class RegistroHistorico;
struct AppContext;

// Stored by number: the numbers never change.
enum class OperacaoHistorico : int {
    GravacaoEditor = 1,
    ImportacaoPqx = 2,
    Correcao = 3,
    Exclusao = 4,
    ValoresProcedimento = 5, // the values window and values-set
    ImportacaoValores = 6,
    PrecoKit = 7, // the national tables' new prices
    PassoValores = 8,
    PassoTipoFinanciamento = 9,
    PassoIncrementos = 10,
    CopiaFederal = 11,
    ComplementoFederal = 12,
    ConsistenciaValores = 13,
    Limpeza = 20, // old entries cleared
};

// The display text ("Gravação no editor", ...).
QString Nome_Operacao(OperacaoHistorico op);
// Every operation, in display order.
const QList<OperacaoHistorico> &Operacoes_Historico();
std::optional<OperacaoHistorico> Operacao_Do_Codigo(int codigo);

// Who did what, where: the entry's header.
struct OrigemHistorico {
    OperacaoHistorico operacao = OperacaoHistorico::GravacaoEditor;
    QString usuario;
    QString cmp;
    QString estab; // empty when the action was not about one establishment
    QString obs;   // what the entry says besides its items (the clearing's date, say)
};

// For measuring the history's own cost (benchmarks) only: while suspended, the stores record
// nothing. The program never suspends it.
void Suspende_Historico_Para_Medida(bool suspenso);
bool Historico_Suspenso();

// The origin of an action of the logged-in user on competence cmp.
OrigemHistorico Origem_Usuario(const AppContext &ctx, OperacaoHistorico op, const QString &cmp,
                               const QString &estab = {});

struct ValoresItemHistorico {
    qint64 quantidade = 0;
    Money valorUnitario, valorOrcado;
};

// A procedure's own values; an absent one was not set.
struct ValoresProcedimentoHistorico {
    std::optional<Money> sa, sh, sp;
    std::optional<Money> valor; // the single value (before SA/SH/SP existed)
};

class RegistroHistorico
{
public:
    RegistroHistorico(Transaction &tr, OrigemHistorico origem);
    ~RegistroHistorico();
    RegistroHistorico(const RegistroHistorico &) = delete;
    RegistroHistorico &operator=(const RegistroHistorico &) = delete;

    const OrigemHistorico &origem() const { return m_origem; }

    // An item of programming changed: antes absent for a new item, depois absent for a deleted one.
    // detalhe says what changed besides the amounts (the financing type, the level).
    void programacao(const QString &uid, const QString &pa, const QString &tpfin,
                     const std::optional<ValoresItemHistorico> &antes,
                     const std::optional<ValoresItemHistorico> &depois, const QString &detalhe = {});
    // A procedure's values changed (uid: the municipality for the federal complement, else empty).
    void valores(const QString &uid, const QString &pa, const ValoresProcedimentoHistorico &antes,
                 const ValoresProcedimentoHistorico &depois, const QString &detalhe = {});
    // Writes the items still pending and the entry's count; the stores call it at the end of each
    // write. An entry is written only when it has items, or when forced (the clearing).
    void conclui(bool mesmoSemItens = false);
    // For items a statement writes itself (insert ... select): the entry's number, the entry
    // written now, and then how many items the statement added.
    qint64 abre();
    void contaItens(qint64 n) { m_itens += n; }
    qint64 itens() const { return m_itens; }
    qint64 id() const { return m_id; }

private:
    // The items of one kind (programming or values): the first few wait, so that a small entry
    // (an editor's save) is written row by row without preparing a statement of many rows.
    struct Escrita {
        std::unique_ptr<BulkWriter> writer;
        std::vector<std::vector<Cell>> espera;
    };
    void cabecalho();
    void adiciona(Escrita &e, const QStringList &colunas, std::vector<Cell> &&linha);
    void descarrega(Escrita &e, const QStringList &colunas);
    Transaction &m_tr;
    OrigemHistorico m_origem;
    qint64 m_id = 0;
    bool m_cabecalhoGravado = false;
    qint64 m_itens = 0, m_gravados = 0;
    Escrita m_programacao, m_valores;
};

} // namespace pqx
