/*
 * Keeps the stored totals in S_IPU_TOT in step with S_IPU. filtro turns a reach into a where
 * clause on the competence and establishment columns of a prefix. merge upserts per-establishment
 * totals for the items in reach and writes only rows that differ. apaga removes total rows whose
 * establishment no longer has any item. RecalculoTotais runs merge and then apaga for every
 * competence, for one competence, or for one establishment, and keeps the two establishment
 * queries prepared across calls.
 */
#include "schema/core/TotaisProgramacao.h"
#include "db/core/Query.h"

namespace pqx
{

namespace
{

enum class Alcance { Todas, Competencia, Estabelecimento };

// For Competencia with prefix "T.TOT" this returns " where T.TOT_CMP = :CMP". For Todas it returns
// an empty string.
QString filtro(Alcance a, const QString &prefixo)
{
    switch (a) {
    case Alcance::Todas:
        return {};
    case Alcance::Competencia:
        return QStringLiteral(" where %1_CMP = :CMP").arg(prefixo);
    case Alcance::Estabelecimento:
        break;
    }
    // Estabelecimento leaves the switch and gets both the competence and the UID condition.
    return QStringLiteral(" where %1_CMP = :CMP and %1_UID = :UID").arg(prefixo);
}

// New and changed totals of the items in reach; equal rows are left alone, so that a station
// computing its own establishment never waits on another's.
QString merge(Alcance a)
{
    // N counts every item in reach whatever its status, while PAB, MAC and FAEC add IPU_VL_O only
    // for status '0' items of TPFIN 1, 2 and 3, with coalesce giving 0 when none match. Example:
    // items (status 0, TPFIN 1, 100), (0, 2, 50) and (1, 1, 30) give N = 3, PAB = 100, MAC = 50,
    // FAEC = 0.
    return QStringLiteral(
               "merge into S_IPU_TOT T using (select IPU_CMP, IPU_UID, count(*) N, "
               "coalesce(sum(case when IPU_STATUS = '0' and IPU_TPFIN = '1' then IPU_VL_O end), 0) PAB, "
               "coalesce(sum(case when IPU_STATUS = '0' and IPU_TPFIN = '2' then IPU_VL_O end), 0) MAC, "
               "coalesce(sum(case when IPU_STATUS = '0' and IPU_TPFIN = '3' then IPU_VL_O end), 0) FAEC "
               "from S_IPU%1 group by IPU_CMP, IPU_UID) S on T.TOT_CMP = S.IPU_CMP and T.TOT_UID = S.IPU_UID "
               "when matched and (T.TOT_ITENS <> S.N or T.TOT_PAB <> S.PAB or T.TOT_MAC <> S.MAC or "
               "T.TOT_FAEC <> S.FAEC) then update set TOT_ITENS = S.N, TOT_PAB = S.PAB, TOT_MAC = S.MAC, "
               "TOT_FAEC = S.FAEC "
               "when not matched then insert (TOT_CMP, TOT_UID, TOT_ITENS, TOT_PAB, TOT_MAC, TOT_FAEC) "
               "values (S.IPU_CMP, S.IPU_UID, S.N, S.PAB, S.MAC, S.FAEC)")
        .arg(filtro(a, QStringLiteral("IPU")));
}

// The totals of an establishment left without items.
QString apaga(Alcance a)
{
    // The second argument chooses where or and. Todas gives "delete from S_IPU_TOT T where not
    // exists (...)", while Competencia gives "... T where T.TOT_CMP = :CMP and not exists (...)".
    // The subquery counts items of any status.
    return QStringLiteral("delete from S_IPU_TOT T%1%2 not exists (select 1 from S_IPU I where I.IPU_CMP = T.TOT_CMP "
                          "and I.IPU_UID = T.TOT_UID)")
        .arg(filtro(a, QStringLiteral("T.TOT")),
             a == Alcance::Todas ? QStringLiteral(" where") : QStringLiteral(" and"));
}

} // namespace

QString Colunas_Totais_Programacao()
{
    return QStringLiteral("(TOT_CMP CHAR(6) NOT NULL, TOT_UID CHAR(7) NOT NULL, TOT_ITENS INTEGER NOT NULL, "
                          "TOT_PAB DOUBLE PRECISION NOT NULL, TOT_MAC DOUBLE PRECISION NOT NULL, "
                          "TOT_FAEC DOUBLE PRECISION NOT NULL, CONSTRAINT S_IPU_TOT01 PRIMARY KEY (TOT_CMP, TOT_UID))");
}

RecalculoTotais::RecalculoTotais(Transaction &tr) : m_tr(tr) {}
// Defined here, where Query is a complete type, because the header only declares Query and the
// unique_ptr members need its destructor.
RecalculoTotais::~RecalculoTotais() = default;

void RecalculoTotais::todas()
{
    // merge runs before apaga. The delete only removes rows with no items, and merge never inserts
    // a row for an establishment without items, so the two steps do not undo each other.
    Query(m_tr, merge(Alcance::Todas)).exec();
    Query(m_tr, apaga(Alcance::Todas)).exec();
}

void RecalculoTotais::competencia(const QString &cmp)
{
    // Each call prepares both statements again and binds only CMP.
    for (const QString &sql : {merge(Alcance::Competencia), apaga(Alcance::Competencia)}) {
        Query q(m_tr, sql);
        q.bind(QStringLiteral("CMP"), cmp);
        q.exec();
    }
}

void RecalculoTotais::estabelecimento(const QString &cmp, const QString &uid)
{
    // Both queries are prepared together on the first call, so checking m_merge alone is enough.
    // Later calls only rebind CMP and UID.
    if (!m_merge) {
        m_merge = std::make_unique<Query>(m_tr, merge(Alcance::Estabelecimento));
        m_apaga = std::make_unique<Query>(m_tr, apaga(Alcance::Estabelecimento));
    }
    for (Query *q : {m_merge.get(), m_apaga.get()}) {
        q->bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("UID"), uid);
        q->exec();
    }
}

} // namespace pqx
