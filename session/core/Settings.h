#pragma once
// Settings the program hands to the database layer.
#include "db/core/Database.h"

#include <QString>

namespace pqx
{

// User and password of the database connections: PQXZEL_DB_USER / PQXZEL_DB_PASSWORD, then
// [IB] USER / PASSWORD of PQXZEL.ini, then the shipped pqxzel-defaults.ini beside the program.
DbCredentials loadCredentials();
QString settingsDefaultsPath();
// Seconds an attach waits for a database held by a process that does not answer, by the same
// road: PQXZEL_DB_WAIT, [IB] ESPERA of PQXZEL.ini, of the shipped defaults; 30 when none.
int loadAttachWait();

} // namespace pqx
