/*
 * Answers a few rule look-ups for the stored items of one establishment and competence from a
 * single query, and passes everything else to a wrapped source. carrega joins S_IPU with S_PA and
 * S_VPA and counts detail 053 and rules 0002/0004 for each item. It stores one Item per trimmed
 * code in m_itens and remembers the competence. Each override first calls item(): a hit answers
 * from memory, and a miss (other competence or unknown code) goes to m_base. carrega must run
 * before the answers come from memory; until then every call is delegated.
 */
#include "programming/core/RegrasItens.h"
#include "db/core/Query.h"

namespace pqx
{

// The base is kept by reference and shares its context, so it must outlive this object.
RegrasItens::RegrasItens(RuleSource &base) : RuleSource(base.ctx()), m_base(base) {}

void RegrasItens::carrega(Transaction &tr, const QString &estab, const QString &cmp)
{
    // Setting the competence and clearing the map makes each call replace the previous load, so
    // items of an earlier competence stop being answered from memory.
    m_cmp = cmp;
    m_itens.clear();
    Query q(tr);
    q.add(QStringLiteral("select I.IPU_PA, P.PA_ID, P.PA_DC, P.PA_TOTAL, P.PA_SA, P.PA_SECUN, V.VPA_PA, V.VPA_TOTAL,"));
    q.add(QStringLiteral("V.VPA_SA,"));
    // Correlated counts per item; only whether they are above zero is kept.
    q.add(QStringLiteral("(select count(*) from S_PADET D where D.DET_CMP = I.IPU_CMP and D.DET_PA = I.IPU_PA"));
    q.add(QStringLiteral(" and D.DET_COD = '053') D053,"));
    q.add(QStringLiteral("(select count(*) from S_PAREGR R where R.REG_CMP = I.IPU_CMP and R.REG_PA = I.IPU_PA"));
    q.add(QStringLiteral(" and R.REG_REGRA = '0002') R2,"));
    q.add(QStringLiteral("(select count(*) from S_PAREGR R where R.REG_CMP = I.IPU_CMP and R.REG_PA = I.IPU_PA"));
    q.add(QStringLiteral(" and R.REG_REGRA = '0004') R4"));
    q.add(QStringLiteral("from S_IPU I"));
    // Left joins keep an item whose code has no S_PA or S_VPA row; the null PA_ID / VPA_PA then
    // records that absence.
    q.add(QStringLiteral("left join S_PA P on P.PA_CMP = I.IPU_CMP and P.PA_ID = I.IPU_PA"));
    q.add(QStringLiteral("left join S_VPA V on V.VPA_CMP = I.IPU_CMP and V.VPA_PA = I.IPU_PA"));
    q.add(Parametros_Texto(QStringLiteral("where I.IPU_UID = :UID and I.IPU_CMP = :CMP")));
    q.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), cmp);
    q.open();
    // Column indexes are resolved once, outside the row loop.
    const int iPa = q.fieldIndex(QStringLiteral("IPU_PA")), iId = q.fieldIndex(QStringLiteral("PA_ID")),
              iDc = q.fieldIndex(QStringLiteral("PA_DC")), iPt = q.fieldIndex(QStringLiteral("PA_TOTAL")),
              iPs = q.fieldIndex(QStringLiteral("PA_SA")), iSec = q.fieldIndex(QStringLiteral("PA_SECUN")),
              iV = q.fieldIndex(QStringLiteral("VPA_PA")), iVt = q.fieldIndex(QStringLiteral("VPA_TOTAL")),
              iVs = q.fieldIndex(QStringLiteral("VPA_SA")), iD = q.fieldIndex(QStringLiteral("D053")),
              i2 = q.fieldIndex(QStringLiteral("R2")), i4 = q.fieldIndex(QStringLiteral("R4"));
    while (q.next()) {
        Item it;
        it.temPa = !q.isNull(iId);
        it.dc = q.value(iDc).toString().trimmed();
        it.paTotal = q.value(iPt).toDouble();
        it.paSa = q.value(iPs).toDouble();
        it.temVpa = !q.isNull(iV);
        it.vpaTotal = q.value(iVt).toDouble();
        it.vpaSa = q.value(iVs).toDouble();
        // Both must hold: at least one detail 053 row and PA_SECUN exactly "S", with no trimming.
        it.secundario053 = q.value(iD).toLongLong() > 0 && q.value(iSec).toString() == QLatin1String("S");
        it.regra0002 = q.value(i2).toLongLong() > 0;
        it.regra0004 = q.value(i4).toLongLong() > 0;
        // A repeated code replaces the earlier entry, and the later row carries the same joined
        // values.
        m_itens.insert(q.value(iPa).toString().trimmed(), it);
    }
}

const RegrasItens::Item *RegrasItens::item(const QString &cmp, const QString &code) const
{
    // Items loaded for another competence are never answered.
    if (cmp != m_cmp) return nullptr;
    auto it = m_itens.constFind(code);
    // The pointer points into m_itens and stays valid only until the next carrega clears it.
    return it == m_itens.constEnd() ? nullptr : &*it;
}

Money RegrasItens::Valor_Local_Procedimento(const QString &cmp, const QString &code, const QString &kind)
{
    const Item *i = item(cmp, code);
    if (!i) return m_base.Valor_Local_Procedimento(cmp, code, kind);
    // A loaded item with no S_VPA row gives zero rather than asking the base, because the load
    // already showed there is no local value.
    if (!i->temVpa) return Money();
    if (kind == QLatin1String("TOTAL")) return Money::fromDouble(i->vpaTotal);
    if (kind == QLatin1String("SA")) return Money::fromDouble(i->vpaSa);
    // Kinds other than "TOTAL" and "SA" give zero.
    return Money();
}

Money RegrasItens::Valor_Tabela_Procedimento(const QString &cmp, const QString &code, const QString &kind)
{
    const Item *i = item(cmp, code);
    if (!i) return m_base.Valor_Tabela_Procedimento(cmp, code, kind);
    if (!i->temPa) return Money();
    if (kind == QLatin1String("TOTAL")) return Money::fromDouble(i->paTotal);
    if (kind == QLatin1String("SA")) return Money::fromDouble(i->paSa);
    return Money();
}

QString RegrasItens::Descricao_Procedimento(const QString &code, const QString &cmp)
{
    const Item *i = item(cmp, code);
    if (!i) return m_base.Descricao_Procedimento(code, cmp);
    // A loaded code with no S_PA row gives the shared not-found message.
    return i->temPa ? i->dc : MSG_PROC_NAO_ENCONTRADO;
}

bool RegrasItens::Tem_Regra(const QString &code, const QString &cmp, const QString &rule)
{
    const Item *i = item(cmp, code);
    // Only rules 0002 and 0004 were preloaded, so any other rule goes to the base even for a
    // loaded item.
    if (!i || (rule != QLatin1String("0002") && rule != QLatin1String("0004")))
        return m_base.Tem_Regra(code, cmp, rule);
    // The competence is compared as text. For example, "201408" gives false even when the rule row
    // exists, matching Regra_Vigente.
    if (rule == QLatin1String("0004")) return cmp >= QLatin1String("201409") && i->regra0004;
    return i->regra0002;
}

bool RegrasItens::Secundario_Detalhe_053(const QString &code, const QString &cmp)
{
    const Item *i = item(cmp, code);
    return i ? i->secundario053 : m_base.Secundario_Detalhe_053(code, cmp);
}

} // namespace pqx
