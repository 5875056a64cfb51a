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

#include <vector>

namespace pqx
{

void Mostra_Bloqueio_Programacao(AppContext &ctx)
{
    ctx.dialogs.warning(QStringLiteral("A Programação está sendo alterada por outro usuário!\n\n") +
                        QString(15, QLatin1Char(' ')) +
                        QStringLiteral("Enquanto isso a ficha orçamentária ficará BLOQUEADA."));
    ctx.dialogs.warning(QStringLiteral("  Tente executar esta rotina novamente mais tarde"));
}

namespace
{

struct CodeValue {
    QString code;
    Money value;
};

// The codes whose stored unit or budget value differs from the value table. Throws DbError.
std::vector<CodeValue> selectDifferences(Transaction &tr, const QString &cmp, bool faec)
{
    Query q(tr);
    if (!faec) {
        q.add(QStringLiteral("select distinct I.IPU_CMP, I.IPU_PA, V.VPA_TOTAL VALOR from S_IPU I"));
        q.add(QStringLiteral("join S_VPA V on V.VPA_CMP = I.IPU_CMP and V.VPA_PA = I.IPU_PA"));
        q.add(QStringLiteral("where I.IPU_CMP = :CMP and I.IPU_TPFIN in ('1', '2')"));
        q.add(QStringLiteral("and (I.IPU_VU_O <> V.VPA_TOTAL or I.IPU_VL_O <> I.IPU_QT_O * I.IPU_VU_O)"));
    } else if (cmp > QLatin1String("201509")) {
        q.add(QStringLiteral("select distinct I.IPU_CMP, I.IPU_PA, V.VPA_TOTAL VALOR from S_IPU I"));
        q.add(QStringLiteral("join S_VPA V on V.VPA_CMP = I.IPU_CMP and V.VPA_PA = I.IPU_PA"));
        q.add(QStringLiteral("where I.IPU_CMP = :CMP and I.IPU_TPFIN = '3'"));
        q.add(QStringLiteral("and (I.IPU_VU_O <> V.VPA_TOTAL or I.IPU_VL_O <> I.IPU_QT_O * I.IPU_VU_O)"));
    } else {
        q.add(QStringLiteral("select distinct I.IPU_CMP, I.IPU_PA, P.PA_TOTAL VALOR from S_IPU I"));
        q.add(QStringLiteral("join S_PA P on P.PA_CMP = I.IPU_CMP and P.PA_ID = I.IPU_PA"));
        q.add(QStringLiteral("where I.IPU_CMP = :CMP and I.IPU_TPFIN = '3'"));
        q.add(QStringLiteral("and (I.IPU_VU_O <> P.PA_TOTAL or I.IPU_VL_O <> I.IPU_QT_O * I.IPU_VU_O)"));
    }
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    std::vector<CodeValue> out;
    while (q.next())
        out.push_back({q.str(QStringLiteral("IPU_PA")), Money::fromDouble(q.dbl(QStringLiteral("VALOR")))});
    return out;
}

// The budget value is the product in four decimals, as the editor computes it.
const QString kUpdateValue = QStringLiteral(
    "update S_IPU set IPU_VU_O = :V, IPU_VL_O = cast(IPU_QT_O * cast(:V as numeric(18, 4)) as numeric(18, 4))");

} // namespace

namespace
{
enum class Pass { Done, Failed, Locked };

// One pass of new unit values: PAB/MAC commits row by row, FAEC once at the end. A lock stops
// the whole routine; any other database error is shown and the next pass still runs.
Pass updateValues(AppContext &ctx, Transaction &tr, const QString &cmp, bool faec, const QString &errorMessage)
{
    std::vector<CodeValue> rows;
    try {
        rows = selectDifferences(tr, cmp, faec);
    } catch (const DbError &) {
        tr.rollbackSilently();
        Mostra_Bloqueio_Programacao(ctx);
        return Pass::Locked;
    }
    try {
        Query u(tr);
        u.add(kUpdateValue);
        u.add(faec ? QStringLiteral("where IPU_CMP = :CMP and IPU_PA = :PA and IPU_TPFIN = '3'")
                   : QStringLiteral("where IPU_CMP = :CMP and IPU_PA = :PA"));
        for (const CodeValue &r : rows) {
            if (!Eh_Procedimento(r.code)) continue;
            u.bind(QStringLiteral("V"), r.value.toDouble())
                .bind(QStringLiteral("CMP"), cmp)
                .bind(QStringLiteral("PA"), r.code);
            u.exec();
            if (!faec) {
                tr.commit();
                tr.start();
            }
        }
        if (tr.active()) tr.commit();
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
    const Pass pabMac = updateValues(ctx, tr, cmp, false, MSG_ERRO_VALORES_PAB_MAC);
    if (pabMac == Pass::Locked) return false;
    const Pass faec = updateValues(ctx, tr, cmp, true, MSG_ERRO_VALORES_FAEC);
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

bool Aplica_Incrementos(AppContext &ctx, const QString &cmp, RuleSource *rules)
{
    struct Item {
        QString uid, pa, tpfin;
        qint64 qt;
        Money vu;
    };
    Transaction &tr = ctx.dm.vlrTx();
    std::vector<Item> items;
    try {
        Query q(tr);
        q.add(QStringLiteral("select IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VL_O, IPU_VU_O from S_IPU"));
        q.add(QStringLiteral("where IPU_CMP = :CMP"));
        q.bind(QStringLiteral("CMP"), cmp);
        q.open();
        while (q.next())
            items.push_back({q.str(QStringLiteral("IPU_UID")), q.str(QStringLiteral("IPU_PA")),
                             q.str(QStringLiteral("IPU_TPFIN")), q.integer(QStringLiteral("IPU_QT_O")),
                             Money::fromDouble(q.dbl(QStringLiteral("IPU_VU_O")))});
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
            const TotaisItem t = Calcula_Totais(it.qt, it.vu, p);
            u.bind(QStringLiteral("P"), p.toDouble())
                .bind(QStringLiteral("VI"), t.valorIncr.toDouble())
                .bind(QStringLiteral("TT"), t.total.toDouble())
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
