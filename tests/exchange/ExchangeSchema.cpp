/*
 * Builds the exchange schema through the given transaction: the programming-rules tables, the
 * S_PRD and CADMUN tables, and one S_CTR control row for the competence. It then commits.
 */
#include "tests/exchange/ExchangeSchema.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "tests/programming/RulesSchema.h"
#include "tests/support/RealSchema.h"

namespace pqx::test
{

void createExchangeTables(Transaction &tr, const QString &competencia)
{
    createRulesTables(tr);
    createRealTables(tr, {QStringLiteral("S_PRD"), QStringLiteral("CADMUN")});
    execSql(tr, QStringLiteral("insert into S_CTR (CTR_MVM, CTR_TAB, CTR_TIPO) values (:C, '5.00.A', 'E')"),
            {competencia});
    tr.commit();
}

} // namespace pqx::test
