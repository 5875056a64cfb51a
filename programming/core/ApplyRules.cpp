#include "programming/core/ApplyRules.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/Eligibility.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <optional>
#include <vector>

namespace pqx
{

bool Procedimento_Dos_Incrementos(const QString &pa)
{
    if (pa.size() == 7) return pa.mid(5, 2) != QLatin1String("00");
    if (pa.size() == 9) return pa.mid(6, 3) != QLatin1String("000");
    return false;
}

void Mostra_Bloqueio_Programacao(AppContext &ctx)
{
    ctx.dialogs.warning(QStringLiteral("A Programação está sendo alterada por outro usuário!\n\n") +
                        QString(15, QLatin1Char(' ')) +
                        QStringLiteral("Enquanto isso a ficha orçamentária ficará BLOQUEADA."));
    ctx.dialogs.warning(QStringLiteral("  Tente executar esta rotina novamente mais tarde"));
}

namespace
{

// Amounts are compared and written as four-decimal fixed point (NUMERIC(18,4)), the scale the
// program computes in: a double read from a file and its product rarely match bit for bit, and a
// double test would rewrite nearly every item on every run.
QString money(const QString &expr) { return QStringLiteral("cast(%1 as numeric(18, 4))").arg(expr); }

// The item differs from the table value when its unit value does, or its budget value is not
// quantity times unit value.
QString differs(const QString &item, const QString &value)
{
    return QStringLiteral("(%1 <> %2 or %3 <> cast(%4.IPU_QT_O * %5 as numeric(18, 4)))")
        .arg(money(item + QStringLiteral(".IPU_VU_O")), money(value), money(item + QStringLiteral(".IPU_VL_O")), item,
             money(item + QStringLiteral(".IPU_VU_O")));
}

// A single procedure: seven or nine characters, not ending as a form of organisation (the same
// test as Procedimento_Dos_Incrementos).
const QString kProcedimento =
    QStringLiteral("((char_length(I.IPU_PA) = 7 and substring(I.IPU_PA from 6 for 2) <> '00') or "
                   "(char_length(I.IPU_PA) = 9 and substring(I.IPU_PA from 7 for 3) <> '000'))");

// Where a code's value comes from: table, key columns and value column.
struct ValueSource {
    const char *table, *cmp, *code, *value;
};
constexpr ValueSource kLocal{"S_VPA", "VPA_CMP", "VPA_PA", "VPA_TOTAL"};
constexpr ValueSource kNational{"S_PA", "PA_CMP", "PA_ID", "PA_TOTAL"};

QString sourceRow(const ValueSource &s, const QString &item)
{
    return QStringLiteral("from %1 V where V.%2 = %4.IPU_CMP and V.%3 = %4.IPU_PA")
        .arg(QLatin1String(s.table), QLatin1String(s.cmp), QLatin1String(s.code), item);
}

// Unit value := the table value, budget value := quantity times it (a missing value counts 0).
QString setValues(const ValueSource &s)
{
    const QString v = money(QStringLiteral("coalesce(V.%1, 0)").arg(QLatin1String(s.value)));
    return QStringLiteral("update S_IPU I set IPU_VU_O = (select %1 %2), "
                          "IPU_VL_O = (select cast(I.IPU_QT_O * %1 as numeric(18, 4)) %2)")
        .arg(v, sourceRow(s, QStringLiteral("I")));
}

// One pass: where the values come from and which financing types it selects by ("in ('1', '2')").
struct PassSql {
    const ValueSource &source;
    QString financing;
    bool everyType; // the rewrite of a selected code reaches the items of every financing type
};

// True (never unknown) when the item's own values differ from the table's.
QString ownDifference(const PassSql &p)
{
    return QStringLiteral("exists (select 1 %1 and %2)")
        .arg(sourceRow(p.source, QStringLiteral("I")),
             differs(QStringLiteral("I"), QStringLiteral("V.") + QLatin1String(p.source.value)));
}

// A code is selected when one of its items of the pass's types differs; every item of the code is
// then rewritten, also those whose own test is unknown (a missing value or quantity). Two
// statements, so that no subquery reads a row its own statement has changed: first the items of
// selected codes that do not differ themselves (none of them comes to differ by the rewrite), then
// the items that differ.
QStringList passStatements(const PassSql &p)
{
    const QString head = setValues(p.source) + QStringLiteral(" where I.IPU_CMP = :CMP and ") + kProcedimento;
    const QString own = ownDifference(p);
    const QString selected =
        QStringLiteral("exists (select 1 from S_IPU J join %1 V on V.%2 = J.IPU_CMP and V.%3 = J.IPU_PA where "
                       "J.IPU_CMP = I.IPU_CMP and J.IPU_PA = I.IPU_PA and J.IPU_TPFIN %4 and %5)")
            .arg(QLatin1String(p.source.table), QLatin1String(p.source.cmp), QLatin1String(p.source.code), p.financing,
                 differs(QStringLiteral("J"), QStringLiteral("V.") + QLatin1String(p.source.value)));
    const QString types = p.everyType ? QString() : QStringLiteral(" and I.IPU_TPFIN ") + p.financing;
    return {head + types + QStringLiteral(" and not (I.IPU_TPFIN %1 and %2) and %3").arg(p.financing, own, selected),
            head + QStringLiteral(" and I.IPU_TPFIN %1 and %2").arg(p.financing, own)};
}

// Whether any item of the pass's types differs, that is whether the pass has anything to rewrite.
// Usually none does (a file read back, a second run), and this one reading costs far less than
// the test of every item's code.
QString anyDifference(const PassSql &p)
{
    return QStringLiteral("select first 1 1 N from S_IPU I where I.IPU_CMP = :CMP and I.IPU_TPFIN %1 and %2 and %3")
        .arg(p.financing, kProcedimento, ownDifference(p));
}

struct PassStatements {
    QString probe;
    QStringList updates;
};

PassStatements passOf(const PassSql &p) { return {anyDifference(p), passStatements(p)}; }

enum class Pass { Done, Failed, Locked };

// One pass of new unit values over the whole competence, committed together. A lock stops the
// whole routine; any other database error is shown and the next pass still runs.
Pass updateValues(AppContext &ctx, Transaction &tr, const PassStatements &pass, const QString &cmp,
                  const QString &errorMessage)
{
    try {
        Query probe(tr, pass.probe);
        probe.bind(QStringLiteral("CMP"), cmp);
        const bool differs = probe.first();
        probe.close();
        if (!differs) {
            tr.commit();
            return Pass::Done;
        }
    } catch (const DbError &) {
        tr.rollbackSilently();
        Mostra_Bloqueio_Programacao(ctx);
        return Pass::Locked;
    }
    try {
        Query u(tr);
        for (const QString &sql : pass.updates) {
            u.setSql(sql);
            u.bind(QStringLiteral("CMP"), cmp);
            u.exec();
        }
        tr.commit();
        return Pass::Done;
    } catch (const LockConflictError &) {
        tr.rollbackSilently();
        Mostra_Bloqueio_Programacao(ctx);
        return Pass::Locked;
    } catch (const DbError &) {
        tr.rollbackSilently();
        ctx.dialogs.error(errorMessage);
        return Pass::Failed;
    }
}
} // namespace

bool Aplica_Valores_Locais(AppContext &ctx, const QString &cmp)
{
    Transaction &tr = ctx.dm.vlrTx();
    static const PassStatements pabMacSql = passOf({kLocal, QStringLiteral("in ('1', '2')"), true});
    const Pass pabMac = updateValues(ctx, tr, pabMacSql, cmp, MSG_ERRO_VALORES_PAB_MAC);
    if (pabMac == Pass::Locked) return false;
    // FAEC: the national value up to 201509, the local value after.
    static const PassStatements faecLocal = passOf({kLocal, QStringLiteral("= '3'"), false});
    static const PassStatements faecNational = passOf({kNational, QStringLiteral("= '3'"), false});
    const Pass faec =
        updateValues(ctx, tr, cmp > QLatin1String("201509") ? faecLocal : faecNational, cmp, MSG_ERRO_VALORES_FAEC);
    return pabMac == Pass::Done && faec == Pass::Done;
}

Money Percentual_Incremento_Item(RuleSource &rules, const QString &tpfin, const QString &code, const QString &estab,
                                 const QString &cmp)
{
    Money p;
    if (!(tpfin == TPFIN_MAC &&
          (rules.Tem_Regra(code, cmp, QStringLiteral("0002")) || rules.Tem_Regra(code, cmp, QStringLiteral("0004")))))
        p = rules.Percentual_Incremento(code, estab, cmp);
    const Money e = Numero_Incremento(rules.Incremento_Estabelecimento(code));
    if (e.raw() > 0) p = e;
    if (p.raw() <= 0 && Regra_1016(rules, code, estab, cmp)) p = Money::fromRaw(101600);
    return p;
}

namespace
{
// Budget value of an item as the increments compute it: quantity times the four-decimal unit value.
const QString kValorOrcado =
    QStringLiteral("cast(coalesce(I.IPU_QT_O, 0) * cast(coalesce(I.IPU_VU_O, 0) as numeric(18, 4)) as numeric(18, 4))");

// Most items have no increment. Those stored without one get its columns in one statement (only
// where a column would change); the loop then writes only the items with an increment or whose
// stored increment goes away.
const QString kSemIncremento =
    QStringLiteral("update S_IPU I set IPU_PC_INCR = 0, IPU_VL_INCR = 0, IPU_TT_O = %1 where I.IPU_CMP = :CMP and %2 "
                   "and (I.IPU_PC_INCR is null or I.IPU_PC_INCR = 0) and (I.IPU_PC_INCR is distinct from 0 or "
                   "I.IPU_VL_INCR is distinct from 0 or I.IPU_TT_O is distinct from %1)")
        .arg(kValorOrcado, kProcedimento);
} // namespace

bool Aplica_Incrementos(AppContext &ctx, const QString &cmp, RuleSource *rules)
{
    struct Item {
        QString uid, pa, tpfin;
        qint64 qt;
        Money vu;
        std::optional<double> pc, vi, tt; // as stored
    };
    Transaction &tr = ctx.dm.vlrTx();
    std::vector<Item> items;
    try {
        Query q(tr);
        q.add(QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O, IPU_PC_INCR, IPU_VL_INCR, "
                             "IPU_TT_O from S_IPU"));
        q.add(QStringLiteral("where IPU_CMP = :CMP"));
        q.bind(QStringLiteral("CMP"), cmp);
        q.open();
        enum { UID, PA, TPFIN, QT, VU, PC, VI, TT };
        const auto stored = [&](int i) {
            return q.isNull(i) ? std::nullopt : std::optional<double>(q.value(i).toDouble());
        };
        while (q.next())
            items.push_back({q.value(UID).toString(), q.value(PA).toString(), q.value(TPFIN).toString(),
                             q.value(QT).toLongLong(), Money::fromDouble(q.value(VU).toDouble()), stored(PC),
                             stored(VI), stored(TT)});
    } catch (const DbError &) {
        tr.rollbackSilently();
        Mostra_Bloqueio_Programacao(ctx);
        return false;
    }
    if (items.empty()) return true;

    std::unique_ptr<RulesCache> own;
    if (!rules) {
        own = std::make_unique<RulesCache>(ctx);
        rules = own.get();
    }
    try {
        {
            Query s(tr, kSemIncremento);
            s.bind(QStringLiteral("CMP"), cmp);
            s.exec();
        }
        Query u(tr);
        u.add(QStringLiteral("update S_IPU set IPU_PC_INCR = :P, IPU_VL_INCR = :VI, IPU_TT_O = :TT"));
        u.add(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID and IPU_PA = :PA and IPU_TPFIN = :TPFIN"));
        QString loaded;
        for (const Item &it : items) {
            if (cancelRequested().load()) { // stop at the next record; nothing of the pass stays
                tr.rollbackSilently();
                return false;
            }
            if (!Eh_Procedimento(it.pa)) continue;
            if (loaded != it.uid) { // same state as loading it again for every item
                rules->Carrega_Incremento_Estabelecimento(it.uid, cmp);
                loaded = it.uid;
            }
            const Money p = Percentual_Incremento_Item(*rules, it.tpfin, it.pa, it.uid, cmp);
            const bool semIncrementoGravado = !it.pc || *it.pc == 0;
            if (p.raw() == 0 && semIncrementoGravado) continue; // written by kSemIncremento
            const TotaisItem t = Calcula_Totais(it.qt, it.vu, p);
            const double pc = p.toDouble(), vi = t.valorIncr.toDouble(), tt = t.total.toDouble();
            if (!semIncrementoGravado && it.pc == pc && it.vi == vi && it.tt == tt) continue; // untouched
            u.bind(QStringLiteral("P"), pc)
                .bind(QStringLiteral("VI"), vi)
                .bind(QStringLiteral("TT"), tt)
                .bind(QStringLiteral("CMP"), cmp)
                .bind(QStringLiteral("UID"), it.uid)
                .bind(QStringLiteral("PA"), it.pa)
                .bind(QStringLiteral("TPFIN"), it.tpfin);
            u.exec();
        }
        tr.commit();
    } catch (const LockConflictError &) {
        tr.rollbackSilently();
        Mostra_Bloqueio_Programacao(ctx);
        return false;
    } catch (const DbError &) {
        tr.rollbackSilently();
        ctx.dialogs.error(MSG_ERRO_INCREMENTOS);
        return false;
    }
    return true;
}

} // namespace pqx
