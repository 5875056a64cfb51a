#pragma once
// The embedded engine's own configuration. By default the engine opens a database file for one
// process only, so the program and pqxzel-cli could not work on one database at the same time.
// The program gives the engine a root folder of its own whose firebird.conf selects the shared
// server mode and lets the engine read external files from one private folder (the bulk loads),
// all else taken from the system's Firebird folder.

#include <QString>

namespace pqx
{

// Call before the first use of the client library (the database layer does it itself). Leaves a
// FIREBIRD set by the user alone; without the system folder nothing changes.
void Prepara_Motor_Embutido();

// The folder (0700) whose files the embedded engine may read as external tables; empty when the
// engine does not run with the program's configuration.
QString Pasta_Carga_Embutida();

} // namespace pqx
