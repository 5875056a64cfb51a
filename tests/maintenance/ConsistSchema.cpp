/*
 * Creates, through the shared real-schema helper, the three tables the consistency check reads
 * besides the rule tables.
 */
#include "ConsistSchema.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "tests/support/RealSchema.h"

namespace pqx::test
{

void createConsistTables(Transaction &tr)
{
    createRealTables(tr,
                     {QStringLiteral("S_PROCED"), QStringLiteral("S_COMPL_FEDERAL"), QStringLiteral("S_PORTARIAPNRF")});
}

} // namespace pqx::test
