/*
 * Keeps the procedure values of S_VPA and the complement rows of S_COMPL_FEDERAL for each
 * competence, in one transaction, with statements prepared once and reused. Every method that
 * writes first calls antesDeValores or antesDeComplemento; once registraComo has set up a history,
 * these read the whole competence as it stood before its first write. conclui then flushes the
 * buffered reference inserts, reads the same competences again and records, competence by
 * competence, each procedure or complement whose amounts differ. The snapshots are then cleared,
 * so a later batch of writes starts from the rows as they stand at that point.
 */
#include "values/core/ArmazemValores.h"
#include "db/core/BulkWriter.h"
#include "db/core/Catalog.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/Historico.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace pqx
{

// The SQL of each statement that preparada keeps. A value with no case gives an empty text.
QString ArmazemValores::texto(Sql sql)
{
    switch (sql) {
    case Sql::Existe:
        return QStringLiteral("Select VPA_TOTAL from S_VPA where VPA_CMP = :CMP and VPA_PA = :PA");
    // "is distinct from" counts a NULL against a value as a difference, so a column going from
    // NULL to zero still counts as a change and the row is written.
    case Sql::Grava:
        // Only a row whose values change is written, and so locked.
        return QStringLiteral("Update S_VPA set VPA_SA_GESTOR = :OSA, VPA_SH_GESTOR = :OSH, VPA_SP_GESTOR = :OSP, "
                              "VPA_SA_FEDERAL = :FSA, VPA_SH_FEDERAL = :FSH, VPA_SP_FEDERAL = :FSP, VPA_TOTAL = "
                              ":TOTAL, VPA_SP = :SP, VPA_SA = :SA where VPA_CMP = :CMP and VPA_PA = :PA and ("
                              "VPA_SA_GESTOR is distinct from :OSA or VPA_SH_GESTOR is distinct from :OSH or "
                              "VPA_SP_GESTOR is distinct from :OSP or VPA_SA_FEDERAL is distinct from :FSA or "
                              "VPA_SH_FEDERAL is distinct from :FSH or VPA_SP_FEDERAL is distinct from :FSP or "
                              "VPA_TOTAL is distinct from :TOTAL or VPA_SP is distinct from :SP or VPA_SA is "
                              "distinct from :SA)");
    // The insert reads from the one-row RDB$DATABASE and is guarded by not exists, so it adds the
    // row only when the competence has none for this procedure; otherwise it affects no row.
    case Sql::GravaSeNovo:
        return QStringLiteral("Insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                              "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) "
                              "select :CMP, :PA, :TOTAL, :SP, :SA, :OSA, :OSH, :OSP, :FSA, :FSH, :FSP from "
                              "RDB$DATABASE where not exists (select 1 from S_VPA where VPA_CMP = :CMP and VPA_PA = "
                              ":PA)");
    // Unlike GravaSeNovo, it has no guard, so the caller must know the row is absent.
    case Sql::Inclui:
        return QStringLiteral("Insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                              "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) "
                              "values (:CMP, :PA, :TOTAL, :SP, :SA, :OSA, :OSH, :OSP, :FSA, :FSH, :FSP)");
    // Sets only the three federal columns; the own and reference amounts stay as stored.
    case Sql::AlteraFederal:
        return QStringLiteral("Update S_VPA set VPA_SA_FEDERAL = :FSA, VPA_SH_FEDERAL = :FSH, VPA_SP_FEDERAL = :FSP "
                              "where VPA_CMP = :CMP and VPA_PA = :PA");
    // Sets the own and reference amounts and leaves the federal columns untouched.
    case Sql::AlteraProprio:
        return QStringLiteral("Update S_VPA set VPA_TOTAL = :TOTAL, VPA_SP = :SP, VPA_SA = :SA, "
                              "VPA_SA_GESTOR = :OSA, VPA_SH_GESTOR = :OSH, VPA_SP_GESTOR = :OSP "
                              "where VPA_CMP = :CMP and VPA_PA = :PA");
    case Sql::IncluiComplemento:
        return QStringLiteral("insert into S_COMPL_FEDERAL (FED_CMPT, FED_IBGE, FED_PROC, FED_TIPO_VALOR, FED_SA, "
                              "FED_SH, FED_SP, FED_FINANC, FED_RUBRICA) "
                              "values (:CMP, :IBGE, :PROC, :TIPO, :SA, :SH, :SP, :FINANC, :RUBRICA)");
    case Sql::ComplementoExiste:
        return QStringLiteral("select FED_CMPT from S_COMPL_FEDERAL where FED_CMPT = :CMP and FED_TIPO_VALOR = :TIPO "
                              "and FED_IBGE = :IBGE and FED_PROC = :PROC");
    case Sql::Exclui:
        return QStringLiteral("Delete from S_VPA where VPA_CMP = :CMP and VPA_PA = :PA");
    // Only the three reference columns; the manager's and federal parts stay as stored.
    case Sql::AlteraReferencia:
        return QStringLiteral("Update S_VPA set VPA_TOTAL = :TOTAL, VPA_SP = :SP, VPA_SA = :SA "
                              "where VPA_CMP = :CMP and VPA_PA = :PA");
    }
    return {};
}

namespace
{

// Binds all nine amounts under the names that Grava, GravaSeNovo and Inclui share; CMP and PA are
// left for the caller to bind.
void bindValores(Query &q, const ValoresLocais &v)
{
    q.bindMoney(QStringLiteral("TOTAL"), v.total).bindMoney(QStringLiteral("SP"), v.sp);
    q.bindMoney(QStringLiteral("SA"), v.sa);
    q.bindMoney(QStringLiteral("OSA"), v.saGestor).bindMoney(QStringLiteral("OSH"), v.shGestor);
    q.bindMoney(QStringLiteral("OSP"), v.spGestor);
    q.bindMoney(QStringLiteral("FSA"), v.saFederal).bindMoney(QStringLiteral("FSH"), v.shFederal);
    q.bindMoney(QStringLiteral("FSP"), v.spFederal);
}

// Binds every parameter of IncluiComplemento; ComplementoExiste uses the same CMP, TIPO, IBGE and
// PROC names.
void bindComplemento(Query &q, const ComplementoFederal &c)
{
    q.bind(QStringLiteral("CMP"), c.cmp).bind(QStringLiteral("IBGE"), c.ibge).bind(QStringLiteral("PROC"), c.proc);
    q.bind(QStringLiteral("TIPO"), c.tipoValor);
    q.bindMoney(QStringLiteral("SA"), c.sa).bindMoney(QStringLiteral("SH"), c.sh).bindMoney(QStringLiteral("SP"), c.sp);
    q.bind(QStringLiteral("FINANC"), c.financ).bind(QStringLiteral("RUBRICA"), c.rubrica);
}

// A row's amounts as stored (NULL absent): of S_VPA, or the SA/SH/SP of a complement row.
using Montantes = std::vector<std::optional<Money>>;
// Positions of the amounts in a Montantes read by leValores, in the order of its select after
// VPA_PA; ColunasVpa is their count, 9. A new column needs this enum and that select kept in step.
enum Vpa { Total, RefSP, RefSA, GestorSA, GestorSH, GestorSP, FederalSA, FederalSH, FederalSP, ColunasVpa };

// Reads rows whose first `chaves` columns, trimmed and joined with '|', form the key, followed by
// `montantes` amounts. For example, keys " 35 " and "07" give "35|07". When a later row has the
// same key, it replaces the earlier one.
QHash<QString, Montantes> le(Transaction &tr, const QString &sql, const QString &cmp, int chaves, int montantes)
{
    QHash<QString, Montantes> out;
    Query q(tr, sql);
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    while (q.next()) {
        QStringList chave;
        for (int i = 0; i < chaves; ++i)
            chave << q.str(i).trimmed();
        Montantes m(static_cast<size_t>(montantes));
        for (int i = 0; i < montantes; ++i)
            if (!q.isNull(chaves + i)) m[size_t(i)] = Money::fromDouble(q.dbl(chaves + i));
        out.insert(chave.join(QLatin1Char('|')), std::move(m));
    }
    q.close();
    return out;
}

QHash<QString, Montantes> leValores(Transaction &tr, const QString &cmp)
{
    return le(tr,
              QStringLiteral("select VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, VPA_SH_GESTOR, VPA_SP_GESTOR, "
                             "VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL from S_VPA where VPA_CMP = :CMP"),
              cmp, 1, ColunasVpa);
}

QHash<QString, Montantes> leComplemento(Transaction &tr, const QString &cmp)
{
    return le(tr,
              QStringLiteral("select FED_IBGE, FED_PROC, FED_TIPO_VALOR, FED_SA, FED_SH, FED_SP from S_COMPL_FEDERAL "
                             "where FED_CMPT = :CMP"),
              cmp, 3, 3);
}

// The keys of both readings, in order.
QStringList chaves(const QHash<QString, Montantes> &antes, const QHash<QString, Montantes> &depois)
{
    // Union of both key sets: a key only in antes is a deleted row, one only in depois a new row.
    QSet<QString> todas(antes.keyBegin(), antes.keyEnd());
    for (auto it = depois.keyBegin(); it != depois.keyEnd(); ++it)
        todas.insert(*it);
    QStringList out(todas.cbegin(), todas.cend());
    out.sort();
    return out;
}

// Empty when the row is absent (null) or the part has no such column (-1). For example, the
// reference part has no SH.
std::optional<Money> em(const Montantes *m, int i) { return m && i >= 0 ? m->at(size_t(i)) : std::nullopt; }

// Whether two parts are alike: an empty amount counts as zero, as every reader of the values
// takes it, so that a row written with zeros where it had none is no change.
bool mesmos(const ValoresProcedimentoHistorico &a, const ValoresProcedimentoHistorico &b)
{
    const auto z = [](const std::optional<Money> &m) { return m.value_or(Money()); };
    // For example, before {SA empty, SH 5} and after {SA 0, SH 5} compare equal, so no item is
    // written.
    return z(a.sa) == z(b.sa) && z(a.sh) == z(b.sh) && z(a.sp) == z(b.sp) && z(a.valor) == z(b.valor);
}

// Columns of a row as a history item's SA, SH, SP and single value (-1: none).
ValoresProcedimentoHistorico parteDe(const Montantes *m, int sa, int sh, int sp, int valor)
{
    return {em(m, sa), em(m, sh), em(m, sp), em(m, valor)};
}

} // namespace

// The history of one batch of writes: the origin to record them under and a snapshot per
// competence.
struct ArmazemValores::Historia {
    OrigemHistorico origem;
    // What each competence held before its first write; absent until then.
    struct Foto {
        // Filled separately, so a competence touched only in its complement is compared only
        // there.
        std::optional<QHash<QString, Montantes>> valores, complemento;
    };
    // A std::map, so conclui records the competences in key order.
    std::map<QString, Foto> fotos;
};

ArmazemValores::ArmazemValores(Transaction &tr) : m_tr(tr) {}

ArmazemValores::~ArmazemValores() = default;

// Calling it again replaces the history and drops any snapshots that conclui has not yet recorded.
void ArmazemValores::registraComo(const OrigemHistorico &origem)
{
    // While history is suspended, nothing is snapshotted. Any history set up earlier stays in
    // place.
    if (Historico_Suspenso()) return;
    m_historia = std::make_unique<Historia>();
    m_historia->origem = origem;
}

void ArmazemValores::antesDeValores(const QString &cmp)
{
    if (!m_historia) return;
    auto &f = m_historia->fotos[cmp].valores;
    // Only the first write of a competence reads it. Later calls find the snapshot filled, so it
    // keeps the state from before the whole batch.
    if (!f) f = leValores(m_tr, cmp);
}

void ArmazemValores::antesDeComplemento(const QString &cmp)
{
    if (!m_historia) return;
    auto &f = m_historia->fotos[cmp].complemento;
    if (!f) f = leComplemento(m_tr, cmp);
}

void ArmazemValores::conclui()
{
    // The buffered reference rows must reach the table before the tables are read again below.
    // Without this flush, those rows would not be in depois.
    for (auto &w : m_referencias)
        if (w) w->flush();
    if (!m_historia) return;
    for (const auto &[cmp, foto] : m_historia->fotos) {
        // Each competence gets its own record, under the origin with its competence set.
        OrigemHistorico o = m_historia->origem;
        o.cmp = cmp;
        RegistroHistorico h(m_tr, o);
        if (foto.valores) {
            const QHash<QString, Montantes> &antes = *foto.valores;
            const QHash<QString, Montantes> depois = leValores(m_tr, cmp);
            for (const QString &pa : chaves(antes, depois)) {
                const Montantes *a = antes.contains(pa) ? &*antes.constFind(pa) : nullptr;
                const Montantes *d = depois.contains(pa) ? &*depois.constFind(pa) : nullptr;
                // Own parts with the value in force, federal parts, reference parts: an item each.
                const auto parte = [&](int sa, int sh, int sp, int valor, const QString &nome) {
                    const ValoresProcedimentoHistorico va = parteDe(a, sa, sh, sp, valor);
                    const ValoresProcedimentoHistorico vd = parteDe(d, sa, sh, sp, valor);
                    // A part equal before and after gives no item, even if the row was added or
                    // deleted with all-zero amounts.
                    if (mesmos(va, vd)) return;
                    QStringList detalhe;
                    if (!nome.isEmpty()) detalhe << nome;
                    // A missing after-row means the row was deleted.
                    if (!d) detalhe << QStringLiteral("excluído");
                    // The first argument is left empty for S_VPA items; complement items pass
                    // their IBGE there.
                    h.valores({}, pa, va, vd, detalhe.join(QStringLiteral(", ")));
                };
                // The own part takes VPA_TOTAL as its single value. The federal part has none, and
                // the reference part has SA and SP only.
                parte(GestorSA, GestorSH, GestorSP, Total, {});
                parte(FederalSA, FederalSH, FederalSP, -1, QStringLiteral("federal"));
                parte(RefSA, -1, RefSP, -1, QStringLiteral("referência"));
            }
        }
        if (foto.complemento) {
            const QHash<QString, Montantes> &antes = *foto.complemento;
            const QHash<QString, Montantes> depois = leComplemento(m_tr, cmp);
            for (const QString &k : chaves(antes, depois)) {
                const Montantes *a = antes.contains(k) ? &*antes.constFind(k) : nullptr;
                const Montantes *d = depois.contains(k) ? &*depois.constFind(k) : nullptr;
                const ValoresProcedimentoHistorico va{em(a, 0), em(a, 1), em(a, 2), {}};
                const ValoresProcedimentoHistorico vd{em(d, 0), em(d, 1), em(d, 2), {}};
                // Unlike the S_VPA parts, a complement row that appears or disappears is always
                // recorded, even when its amounts compare equal.
                if (mesmos(va, vd) && a && d) continue;
                const QStringList partes = k.split(QLatin1Char('|'));
                // The key's third field is the value type: "01" is recorded as federal, any other
                // type as own.
                QString detalhe = partes.value(2) == QLatin1String("01") ? QStringLiteral("complemento federal")
                                                                         : QStringLiteral("complemento próprio");
                if (!d) detalhe += QStringLiteral(", excluído");
                h.valores(partes.value(0), partes.value(1), va, vd, detalhe);
            }
        }
        // Closes this competence's record before the next competence is compared.
        h.conclui();
    }
    // The history itself stays, so later writes are snapshotted anew under the same origin.
    m_historia->fotos.clear();
}

// Each statement is built on its first use and kept for the life of the store. Callers bind over
// the previous values, and a query that is read must be closed before the next use.
Query &ArmazemValores::preparada(Sql s)
{
    auto &q = m_preparadas[s];
    if (!q) q = std::make_unique<Query>(m_tr, texto(s));
    return *q;
}

void ArmazemValores::bloqueiaCompetencia(const QString &cmp)
{
    // Rows are locked as they are fetched, so the empty loop reads them all to lock the whole
    // competence.
    Query lock(m_tr, QStringLiteral("Select VPA_CMP from S_VPA where VPA_CMP = :CMP FOR UPDATE WITH LOCK"));
    lock.bind(QStringLiteral("CMP"), cmp);
    lock.open();
    while (lock.next()) {
    }
    lock.close();
}

bool ArmazemValores::existe(const QString &cmp, const QString &pa)
{
    Query &q = preparada(Sql::Existe);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    // Closed right away so that the prepared query can be bound and opened again by the next call.
    const bool achou = q.first();
    q.close();
    return achou;
}

// Unlike leValores, it fills ValoresLocais by column name. It is keyed by the trimmed VPA_PA, and
// a repeated PA keeps the last row read.
QHash<QString, ValoresLocais> ArmazemValores::leCompetencia(const QString &cmp)
{
    QHash<QString, ValoresLocais> linhas;
    Query q(m_tr, QStringLiteral("select VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, VPA_SH_GESTOR, "
                                 "VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL from S_VPA "
                                 "where VPA_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    while (q.next()) {
        ValoresLocais v;
        v.total = q.money(QStringLiteral("VPA_TOTAL"));
        v.sp = q.money(QStringLiteral("VPA_SP"));
        v.sa = q.money(QStringLiteral("VPA_SA"));
        v.saGestor = q.money(QStringLiteral("VPA_SA_GESTOR"));
        v.shGestor = q.money(QStringLiteral("VPA_SH_GESTOR"));
        v.spGestor = q.money(QStringLiteral("VPA_SP_GESTOR"));
        v.saFederal = q.money(QStringLiteral("VPA_SA_FEDERAL"));
        v.shFederal = q.money(QStringLiteral("VPA_SH_FEDERAL"));
        v.spFederal = q.money(QStringLiteral("VPA_SP_FEDERAL"));
        linhas.insert(q.str(QStringLiteral("VPA_PA")).trimmed(), v);
    }
    q.close();
    return linhas;
}

bool ArmazemValores::temFederal(const QString &cmp)
{
    // A NULL in any of the three columns makes the sum NULL, so such a row does not count as
    // federal.
    Query q(m_tr, QStringLiteral("select VPA_CMP from S_VPA where VPA_CMP = :CMP and "
                                 "VPA_SA_FEDERAL+VPA_SH_FEDERAL+VPA_SP_FEDERAL > 0"));
    q.bind(QStringLiteral("CMP"), cmp);
    return q.first();
}

bool ArmazemValores::temComplemento(const QString &cmp)
{
    Query q(m_tr, QStringLiteral("select FED_CMPT from S_COMPL_FEDERAL where FED_CMPT = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    return q.first();
}

bool ArmazemValores::temValores(const QString &cmp)
{
    Query q(m_tr, QStringLiteral("SELECT DISTINCT VPA_CMP FROM S_VPA WHERE VPA_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    return q.first();
}

// The snapshot is of the target competence, where the rows change.
void ArmazemValores::copiaCompetencia(const QString &origem, const QString &nova)
{
    antesDeValores(nova);
    copyRowsOfCompetence(m_tr, QStringLiteral("S_VPA"), QStringLiteral("VPA_CMP"), origem, nova);
}

void ArmazemValores::copiaComplementoCompetencia(const QString &origem, const QString &nova)
{
    antesDeComplemento(nova);
    copyRowsOfCompetence(m_tr, QStringLiteral("S_COMPL_FEDERAL"), QStringLiteral("FED_CMPT"), origem, nova);
}

// Tries the update first. When no row changed, either the row is absent or it already holds these
// values, and the guarded insert tells the two apart.
bool ArmazemValores::gravaProcedimento(const QString &cmp, const QString &pa, const ValoresLocais &v)
{
    antesDeValores(cmp);
    Query &q = preparada(Sql::Grava);
    bindValores(q, v);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
    // True: an existing row had different values and was updated.
    if (q.rowsAffected() > 0) return true;
    Query &i = preparada(Sql::GravaSeNovo);
    bindValores(i, v);
    i.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    i.exec();
    // True when the row was new and got inserted. False when it already held exactly these values,
    // so nothing was written.
    return i.rowsAffected() > 0;
}

void ArmazemValores::excluiValoresLocais(const QString &cmp)
{
    // After the snapshot, conclui records every procedure of the competence as deleted.
    antesDeValores(cmp);
    execSql(m_tr, QStringLiteral("Delete from S_VPA where VPA_CMP = :CMP"), {cmp});
}

void ArmazemValores::excluiComplementoMunicipio(const QString &cmp, const QString &ibge)
{
    // Deletes only this unit's complement rows in the competence; the snapshot still covers the
    // whole competence.
    antesDeComplemento(cmp);
    execSql(m_tr, QStringLiteral("delete from S_COMPL_FEDERAL where FED_CMPT = :CMP and FED_IBGE = :IBGE"),
            {cmp, ibge});
}

void ArmazemValores::incluiProcedimento(const QString &cmp, const QString &pa, const ValoresLocais &v)
{
    antesDeValores(cmp);
    // Inserts without checking: a procedure already stored is left for the database to reject.
    Query &q = preparada(Sql::Inclui);
    bindValores(q, v);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

void ArmazemValores::alteraFederal(const QString &cmp, const QString &pa, Money sa, Money sh, Money sp)
{
    antesDeValores(cmp);
    // When the competence has no row for pa, nothing is updated and nothing is reported.
    Query &q = preparada(Sql::AlteraFederal);
    q.bindMoney(QStringLiteral("FSA"), sa).bindMoney(QStringLiteral("FSH"), sh).bindMoney(QStringLiteral("FSP"), sp);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

void ArmazemValores::alteraProprio(const QString &cmp, const QString &pa, const ValoresLocais &v)
{
    antesDeValores(cmp);
    // Reuses the names of bindValores without the federal ones, so those columns keep their stored
    // values.
    Query &q = preparada(Sql::AlteraProprio);
    q.bindMoney(QStringLiteral("TOTAL"), v.total).bindMoney(QStringLiteral("SP"), v.sp);
    q.bindMoney(QStringLiteral("SA"), v.sa);
    q.bindMoney(QStringLiteral("OSA"), v.saGestor).bindMoney(QStringLiteral("OSH"), v.shGestor);
    q.bindMoney(QStringLiteral("OSP"), v.spGestor);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

bool ArmazemValores::incluiComplemento(const ComplementoFederal &c)
{
    antesDeComplemento(c.cmp);
    Query &q = preparada(Sql::IncluiComplemento);
    bindComplemento(q, c);
    // The lock conflict is caught first, so it reaches the caller rather than being taken for a
    // taken key. Any other DbError makes the method return false.
    try {
        q.exec();
    } catch (const LockConflictError &) {
        throw;
    } catch (const DbError &) {
        return false; // the key is taken: the stored row stays as it is
    }
    return true;
}

void ArmazemValores::copiaFederal(const QString &origem, const QString &alvo)
{
    antesDeValores(alvo);
    // Only rows with a positive federal sum are copied; a row with a NULL in any federal column is
    // skipped.
    Query src(m_tr, QStringLiteral("select VPA_PA, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL from S_VPA "
                                   "where VPA_CMP = :CMP and VPA_SA_FEDERAL+VPA_SH_FEDERAL+VPA_SP_FEDERAL > 0"));
    src.bind(QStringLiteral("CMP"), origem);
    // A new row carries only the federal parts; its other columns stay NULL.
    Query ins(m_tr, QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_SA_FEDERAL, VPA_SH_FEDERAL, "
                                   "VPA_SP_FEDERAL) values (:CMP, :PA, :FSA, :FSH, :FSP)"));
    src.open();
    while (src.next()) {
        const QString pa = src.str(QStringLiteral("VPA_PA"));
        const Money sa = src.money(QStringLiteral("VPA_SA_FEDERAL")), sh = src.money(QStringLiteral("VPA_SH_FEDERAL")),
                    sp = src.money(QStringLiteral("VPA_SP_FEDERAL"));
        // An existing target row gets only its federal parts replaced. alteraFederal's snapshot
        // call does nothing here because the snapshot is already taken above.
        if (existe(alvo, pa)) {
            alteraFederal(alvo, pa, sa, sh, sp);
            continue;
        }
        // For example, a procedure with federal amounts in origem and no row in alvo gets a row
        // with just those three amounts.
        ins.bind(QStringLiteral("CMP"), alvo).bind(QStringLiteral("PA"), pa);
        ins.bindMoney(QStringLiteral("FSA"), sa)
            .bindMoney(QStringLiteral("FSH"), sh)
            .bindMoney(QStringLiteral("FSP"), sp);
        ins.exec();
    }
}

void ArmazemValores::copiaComplementoFederal(const QString &origem, const QString &alvo)
{
    antesDeComplemento(alvo);
    // Only federal-type rows are copied, the same type that conclui names as federal.
    const QString tipo = QStringLiteral("01");
    Query src(m_tr, QStringLiteral("select FED_IBGE, FED_PROC, FED_SA, FED_SH, FED_SP, FED_RUBRICA from "
                                   "S_COMPL_FEDERAL where FED_CMPT = :CMP and FED_TIPO_VALOR = :TIPO"));
    src.bind(QStringLiteral("CMP"), origem).bind(QStringLiteral("TIPO"), tipo);
    Query &busca = preparada(Sql::ComplementoExiste);
    Query &ins = preparada(Sql::IncluiComplemento);
    src.open();
    while (src.next()) {
        ComplementoFederal c;
        c.cmp = alvo;
        c.ibge = src.str(QStringLiteral("FED_IBGE"));
        c.proc = src.str(QStringLiteral("FED_PROC"));
        busca.bind(QStringLiteral("CMP"), alvo).bind(QStringLiteral("TIPO"), tipo);
        busca.bind(QStringLiteral("IBGE"), c.ibge).bind(QStringLiteral("PROC"), c.proc);
        // A key already present in alvo is skipped, so a row edited there is not overwritten by
        // the copy.
        const bool existe = busca.first();
        busca.close();
        if (existe) continue;
        c.tipoValor = tipo;
        c.sa = src.money(QStringLiteral("FED_SA"));
        c.sh = src.money(QStringLiteral("FED_SH"));
        c.sp = src.money(QStringLiteral("FED_SP"));
        // Every copied row gets this financing code, whatever the source row held.
        c.financ = QStringLiteral("04");
        c.rubrica = src.str(QStringLiteral("FED_RUBRICA"));
        bindComplemento(ins, c);
        ins.exec();
    }
}

void ArmazemValores::substituiComplementoUf(const QString &cmp, const QString &uf,
                                            const std::vector<ComplementoFederal> &linhas)
{
    // The rows to delete are chosen by the first two characters of FED_IBGE, compared with uf.
    antesDeComplemento(cmp);
    // Only the state's rows: other units' complement must survive.
    execSql(m_tr,
            QStringLiteral("DELETE FROM S_COMPL_FEDERAL WHERE FED_CMPT = :CMP AND "
                           "SUBSTRING(FED_IBGE FROM 1 FOR 2) = :UF"),
            {cmp, uf});
    // The rows are inserted as given, each under its own competence and key.
    Query &ins = preparada(Sql::IncluiComplemento);
    for (const ComplementoFederal &c : linhas) {
        bindComplemento(ins, c);
        ins.exec();
    }
}

void ArmazemValores::incluiReferencia(const QString &cmp, const QString &pa, std::optional<double> total, double sp,
                                      double sa, bool comValoresGestor)
{
    antesDeValores(cmp);
    // One writer per insert form, built on first use: index 1 writes zeros in the manager's and
    // federal columns, and index 0 leaves them NULL. Rows stay buffered until conclui flushes
    // them.
    std::unique_ptr<BulkWriter> &w = m_referencias[comValoresGestor ? 1 : 0];
    if (!w) {
        const QStringList cols{QStringLiteral("VPA_CMP"), QStringLiteral("VPA_PA"), QStringLiteral("VPA_TOTAL"),
                               QStringLiteral("VPA_SP"), QStringLiteral("VPA_SA")};
        w = std::make_unique<BulkWriter>(
            m_tr,
            comValoresGestor
                ? QStringLiteral("Insert Into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                                 "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) "
                                 "Values (:VPA_CMP, :VPA_PA, :VPA_TOTAL, :VPA_SP, :VPA_SA, 0, 0, 0, 0, 0, 0)")
                : QStringLiteral("Insert Into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA) "
                                 "Values (:VPA_CMP, :VPA_PA, :VPA_TOTAL, :VPA_SP, :VPA_SA)"),
            columnTypes(m_tr, QStringLiteral("S_VPA"), cols));
    }
    // The five values follow the order of cols above.
    Row row(5);
    // Code and procedure go as Latin-1 bytes, the form the BulkWriter row takes.
    row[0].setText(cmp.toLatin1());
    row[1].setText(pa.toLatin1());
    // An absent total is stored as NULL, not zero.
    if (total)
        row[2].setNumber(*total);
    else
        row[2].setNull();
    row[3].setNumber(sp);
    row[4].setNumber(sa);
    w->add(row);
}

void ArmazemValores::excluiProcedimento(const QString &cmp, const QString &pa)
{
    antesDeValores(cmp);
    // Deletes the one row. conclui then records each of its non-zero parts as deleted.
    Query &q = preparada(Sql::Exclui);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

void ArmazemValores::alteraReferencia(const QString &cmp, const QString &pa, double total, double sp, double sa)
{
    antesDeValores(cmp);
    // The amounts are bound as doubles, not through bindMoney as the other updates do.
    Query &q = preparada(Sql::AlteraReferencia);
    q.bind(QStringLiteral("TOTAL"), total).bind(QStringLiteral("SP"), sp).bind(QStringLiteral("SA"), sa);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

} // namespace pqx
