#pragma once
// The values store: the only code that writes the local values table (S_VPA) and the federal
// complement of other municipalities (S_COMPL_FEDERAL).
//
// It works in the transaction it is given and never commits. One lock: a writer that replaces a
// competence's values first locks its rows (bloqueiaCompetencia), so that another user's hold is
// refused at once (LockConflictError) and the lock lasts until the transaction ends. A save of
// procedures (gravaProcedimento) locks only the rows it changes, the same way, so that stations
// saving different procedures do not stop each other. Its statements are prepared once per store
// object: a writer that changes many rows uses one object, and calls conclui before its commit.
//
// The write operations, by who calls them:
//   gravaProcedimento            one procedure's values (the values window's save, the S_VPA.DBF import)
//   excluiValoresLocais,
//   excluiComplementoMunicipio,
//   incluiProcedimento, alteraFederal, alteraProprio,
//   incluiComplemento            a competence's values replaced from a values file
//   copiaFederal, copiaComplementoFederal   the federal values copied to a past competence
//   copiaCompetencia, copiaComplementoCompetencia   a new competence made from the latest one
//   substituiComplementoUf       the complement grid of the installation's state
//   incluiReferencia, excluiProcedimento, alteraReferencia
//                                the corrections of the consistency against the national table
#include "base/Money.h"

#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pqx
{

class Query;
class Transaction;
class BulkWriter;
struct OrigemHistorico;

// One procedure's row of S_VPA: the value in force and the reference parts (VPA_TOTAL, VPA_SP,
// VPA_SA), the manager's own parts and the federal parts.
struct ValoresLocais {
    Money total, sp, sa;
    Money saGestor, shGestor, spGestor;
    Money saFederal, shFederal, spFederal;
    bool operator==(const ValoresLocais &) const = default;
};

// One row of S_COMPL_FEDERAL.
struct ComplementoFederal {
    QString cmp, ibge, proc; // proc with its check digit
    QString tipoValor;       // "01" federal, "02" the manager's own
    Money sa, sh, sp;
    QString financ, rubrica;
};

class ArmazemValores
{
public:
    explicit ArmazemValores(Transaction &tr);
    ~ArmazemValores();
    ArmazemValores(const ArmazemValores &) = delete;
    ArmazemValores &operator=(const ArmazemValores &) = delete;

    // --- History ---------------------------------------------------------------------------
    // Every change the writes of this object make is recorded (see Historico.h) as one entry of
    // origem for each competence they changed, in the same transaction: a competence's values
    // (own, federal, reference parts and the complement) are read before its first write and
    // again by conclui, which records what differs. A user's action always names itself; the
    // rollover's copy is no user's change and is not recorded.
    void registraComo(const OrigemHistorico &origem);
    // Writes what is left (the consistency's rows written in blocks, the history); every writer
    // calls it before its commit.
    void conclui();

    // --- Lock and look-ups ---------------------------------------------------------------
    // Locks the competence's rows of S_VPA (see above). Throws LockConflictError, DbError.
    void bloqueiaCompetencia(const QString &cmp);
    bool existe(const QString &cmp, const QString &pa);
    // The competence's rows as they stand, by procedure (without check digit): a save compares them
    // with what its window read, so that a row another station changed meanwhile is not overwritten.
    QHash<QString, ValoresLocais> leCompetencia(const QString &cmp);
    // Whether any procedure of the competence has federal values.
    bool temFederal(const QString &cmp);
    // Whether the competence has any complement row.
    bool temComplemento(const QString &cmp);
    // Whether the competence has any local values row.
    bool temValores(const QString &cmp);

    // --- One procedure -------------------------------------------------------------------
    // Writes every column of the procedure's row, over the stored one when there is one. A stored
    // row that already holds these values is left as it is, unlocked. Another user's hold on the
    // row throws LockConflictError. True when the row was written (its procedure's items are then
    // to be re-priced).
    bool gravaProcedimento(const QString &cmp, const QString &pa, const ValoresLocais &v);

    // --- A values file -------------------------------------------------------------------
    void excluiValoresLocais(const QString &cmp);
    void excluiComplementoMunicipio(const QString &cmp, const QString &ibge);
    // A new row with every column.
    void incluiProcedimento(const QString &cmp, const QString &pa, const ValoresLocais &v);
    // The federal parts of a stored row.
    void alteraFederal(const QString &cmp, const QString &pa, Money sa, Money sh, Money sp);
    // The value in force, the reference and the manager's parts of a stored row (not the federal ones).
    void alteraProprio(const QString &cmp, const QString &pa, const ValoresLocais &v);
    // A complement row; false when the municipality already has one for the procedure (it stays).
    bool incluiComplemento(const ComplementoFederal &c);

    // --- Federal values to a past competence --------------------------------------------
    // The federal parts of origem's procedures to alvo's rows (new rows for the others).
    void copiaFederal(const QString &origem, const QString &alvo);
    // origem's federal complement rows that alvo lacks, under the federal financing.
    void copiaComplementoFederal(const QString &origem, const QString &alvo);

    // --- A new competence (the rollover) -------------------------------------------------
    // origem's rows copied as nova's, every column.
    void copiaCompetencia(const QString &origem, const QString &nova);
    void copiaComplementoCompetencia(const QString &origem, const QString &nova);

    // --- The complement grid -------------------------------------------------------------
    // The competence's complement of the state uf (two digits) replaced by linhas.
    void substituiComplementoUf(const QString &cmp, const QString &uf, const std::vector<ComplementoFederal> &linhas);

    // --- The consistency against the national table -------------------------------------
    // Amounts as the national table holds them (double precision, kept exact). A procedure
    // missing from S_VPA: total absent for NULL; comValoresGestor writes zero manager and
    // federal parts (otherwise they stay NULL). The rows are written in blocks: conclui writes
    // what is left.
    void incluiReferencia(const QString &cmp, const QString &pa, std::optional<double> total, double sp, double sa,
                          bool comValoresGestor);
    void excluiProcedimento(const QString &cmp, const QString &pa);
    void alteraReferencia(const QString &cmp, const QString &pa, double total, double sp, double sa);

private:
    enum class Sql {
        Existe,
        Grava,
        GravaSeNovo,
        Inclui,
        AlteraFederal,
        AlteraProprio,
        IncluiComplemento,
        ComplementoExiste,
        Exclui,
        AlteraReferencia
    };
    static QString texto(Sql s);
    Query &preparada(Sql s);
    // Before a write of the competence's local values or of its complement: what they were, for
    // the history.
    void antesDeValores(const QString &cmp);
    void antesDeComplemento(const QString &cmp);
    struct Historia;
    Transaction &m_tr;
    std::unique_ptr<Historia> m_historia; // while recording
    std::map<Sql, std::unique_ptr<Query>> m_preparadas;
    std::unique_ptr<BulkWriter> m_referencias[2]; // without and with the manager's parts
};

} // namespace pqx
