#pragma once
// The generated exchange database shared by the benchmarks that read a whole competence: one
// generator for the one cache name, so that two benchmarks never find different data under it.
#include "bench/support/BenchDb.h"
#include "db/core/Query.h"
#include "tests/exchange/ExchangeSchema.h"
#include "tests/programming/RulesSchema.h"

namespace pqx::bench
{

// Four establishments in five have registry data and items: 3,750 make 3,000 with items.
inline bool abreBancoTroca(Mundo &w, const QString &cmp)
{
    const int estabs = estabelecimentos() * 5 / 4;
    return w.abreGerado(QStringLiteral("exchange-%1").arg(estabs), [&w, &cmp, estabs] {
        test::createExchangeTables(w.dm->tx(), cmp);
        test::GenParams p;
        p.competencias = {cmp};
        p.procedimentos = 20000;
        p.estabelecimentos = estabs;
        p.itensPorEstab = 34;
        p.seed = 7;
        test::generateRulesData(w.dm->tx(), p);
        // As an installation stores it: unit values from the local table, budget = quantity x unit value.
        execSql(w.dm->tx(), QStringLiteral("update S_IPU I set IPU_VU_O = coalesce((select V.VPA_TOTAL from S_VPA V "
                                           "where V.VPA_CMP = I.IPU_CMP and V.VPA_PA = I.IPU_PA), I.IPU_VU_O)"));
        execSql(w.dm->tx(), QStringLiteral("update S_IPU set IPU_VL_O = IPU_QT_O * IPU_VU_O"));
        w.dm->tx().commit();
        return true;
    });
}

} // namespace pqx::bench
