#pragma once
// Tables as the program's own create and upgrade leave them, for fixtures that build only the
// tables their tests touch.
#include "db/core/Database.h"

#include <QStringList>

namespace pqx::test
{

// Creates each named table with its keys and indexes, committing each statement. Throws when a
// name is not a table of the program.
void createRealTables(Transaction &tr, const QStringList &tables);

} // namespace pqx::test
