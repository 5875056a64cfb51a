#pragma once
// The programming store: the only code that writes the stored programming (S_IPU), and the one
// that reads it for writing. Its files are ArmazemProgramacao.*, SubstituicaoFatia.* (replacing a
// slice) and RecalculaProgramacao.* (the passes after a write). The working competence has its own
// owner below the session (schema/core/CompetenciaTrabalho.h).
//
// It works in the transaction it is given and never commits; only the passes commit on their
// own. One lock protocol: the items a writer is about to change are read with FOR UPDATE WITH
// LOCK in a no-wait transaction, so another user's hold on any of them is refused at once
// (LockConflictError) and the lock lasts until the transaction ends. The editor takes it when
// an establishment is opened; the programming import for the establishments it imports.
#include "base/Money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pqx
{

class Query;
class Transaction;
class SubstituicaoFatia;
class RegistroHistorico;
struct OrigemHistorico;

// Key of an item inside a competence.
struct ChaveItem {
    QString uid, pa, tpfin;
    bool operator==(const ChaveItem &) const = default;
};
inline size_t qHash(const ChaveItem &k, size_t seed = 0) { return qHashMulti(seed, k.uid, k.pa, k.tpfin); }

struct IncrementoItem {
    Money percentual; // IPU_PC_INCR
    Money valor;      // IPU_VL_INCR
    Money total;      // IPU_TT_O
};

// The programmed columns of one item (the follow-up columns belong to the follow-up import).
struct ItemProgramacao {
    QString uid, pa, tpfin;
    QString napu; // empty: NULL
    QString status;
    qint64 quantidade = 0;
    Money valorUnitario, valorOrcado;
    // Absent when writing: what the increments pass leaves on an item without increment, for it
    // to fill in. Read: the stored columns (NULL as 0).
    std::optional<IncrementoItem> incremento;
    ChaveItem chave() const { return {uid, pa, tpfin}; }
};

// The items a read, a lock or a replacement covers.
struct Fatia {
    QString cmp;
    QStringList estabs; // empty: every establishment
    QStringList tipos;  // financing codes ("1", "2", "3"); empty: every type, "0" and "E" included
};

enum class Bloqueio { Nao, Sim };

// The values that price the items: as the values pass applies them (the local table; for FAEC the
// national one up to 201509), or the national table's reference values, which the local ones may
// be raised to.
enum class FonteValores { Passes, Nacional };

// An item whose budget value would not fit the amount columns.
struct ItemForaDaFaixa {
    QString uid, pa;
    qint64 quantidade = 0;
    double valor = 0; // the unit value that prices it
    // Names the procedure and the establishment, the product and the largest amount accepted.
    QString mensagem() const;
};

// Every amount the store writes fits the amount columns (as AmountRange::doublePrecision); the
// message of a refusal names the item.
Money Valor_Na_Faixa(Money valor, const QString &coluna, const QString &uid, const QString &pa);

// One item's new status (the consistency check).
struct StatusItem {
    ChaveItem chave;
    QString antes; // as read
    QString novo;
};

class ArmazemProgramacao
{
public:
    // The statements of the item updates are prepared once per store object: a writer that
    // changes many items uses one object for all of them.
    explicit ArmazemProgramacao(Transaction &tr);
    ~ArmazemProgramacao();
    ArmazemProgramacao(const ArmazemProgramacao &) = delete;
    ArmazemProgramacao &operator=(const ArmazemProgramacao &) = delete;

    // --- History ---------------------------------------------------------------------------
    // Every change the writes of this object make is recorded as one entry of origem, in the
    // same transaction (see Historico.h). A user's action always names itself; the writes left
    // unrecorded are those of no user action (the upgrade's conversion, a rollover's copy, the
    // statuses of the consistency check).
    void registraComo(const OrigemHistorico &origem);
    RegistroHistorico *historico() const { return m_historico.get(); }

    // --- Reading -------------------------------------------------------------------------
    // The items of a slice, ordered by financing type and code. Bloqueio::Sim locks them (see
    // above); another user's lock throws LockConflictError.
    std::vector<ItemProgramacao> le(const Fatia &f, Bloqueio b = Bloqueio::Nao);
    // Whether the competence has any item.
    bool temProgramacao(const QString &cmp);
    // The latest competence with programming; "" when there is none.
    QString ultimaCompetencia();
    // The first item of the competence (by establishment and code) whose budget value, its
    // quantity times the value of fonte, would not fit the amount columns; nullopt when all fit.
    // Writers of values ask before they commit, so that no value is kept that the passes could
    // not apply. Throws DbError.
    std::optional<ItemForaDaFaixa> valorForaDaFaixa(const QString &cmp, FonteValores fonte = FonteValores::Passes);
    // The same, refused (Recusa) with the item's message.
    void verificaFaixaValores(const QString &cmp, FonteValores fonte = FonteValores::Passes);

    // --- Replacing a slice ---------------------------------------------------------------
    // Locks what the replacement may touch and keeps the slice's items in memory; another user's
    // lock throws LockConflictError. bloqueiaCompetencia locks every item of the competence,
    // otherwise only those of the slice's establishments. The replacement is written by the
    // object returned (see SubstituicaoFatia.h); the caller commits.
    std::unique_ptr<SubstituicaoFatia> substituicao(const Fatia &f, bool bloqueiaCompetencia = false);

    // --- Updating items ------------------------------------------------------------------
    // Each throws DbError; a key that matches nothing changes nothing.
    void alteraTipo(const QString &cmp, const ChaveItem &k, const QString &novo);
    void alteraNivel(const QString &cmp, const ChaveItem &k, const QString &napu);
    // Writes the statuses that change, an establishment at a time in as few statements as it
    // can (prepared once per store object, so a caller may hand one establishment per call); items with status "F" or
    // "G" keep theirs. Items come grouped by establishment, and an establishment whose items all end alike may have its
    // other items set too. continua is asked before each establishment; false stops (the caller rolls back).
    bool gravaStatus(const QString &cmp, const std::vector<StatusItem> &itens,
                     const std::function<bool()> &continua = {});
    // Every item of the competence without status "F" or "G" takes status.
    void marcaStatus(const QString &cmp, const QString &status);
    void exclui(const QString &cmp, const ChaveItem &k);
    // The items of an establishment, of the given financing types (empty: every type).
    void excluiEstabelecimento(const QString &cmp, const QString &uid, const QStringList &tipos = {});
    // The programmed items of origem copied to nova (follow-up columns and work mark empty).
    void copiaCompetencia(const QString &origem, const QString &nova);
    // The competence's items replaced by those of the conversion's work table S_IPU_TEMP, items
    // that the conversion made alike summed into one.
    void substituiPelaTabelaConversao(const QString &cmp);

private:
    enum class Preparada { Tipo, Nivel, Exclui, StatusEstab, Le, Quantas };
    Query &porChave(Preparada p, const QString &inicio);
    // An item as stored, for the history of a change to it.
    std::optional<ItemProgramacao> leItem(const QString &cmp, const ChaveItem &k);
    Transaction &m_tr;
    std::shared_ptr<RegistroHistorico> m_historico;
    std::unique_ptr<Query> m_preparadas[size_t(Preparada::Quantas)];
    std::map<qsizetype, std::unique_ptr<Query>> m_statusPorCodigos; // the status of n codes
};

} // namespace pqx
