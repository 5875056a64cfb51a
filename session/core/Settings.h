#pragma once
// Settings the program hands to the database layer.
#include "db/core/Database.h"

#include <QString>

namespace pqx
{

// User and password of the database connections: PQXZEL_DB_USER / PQXZEL_DB_PASSWORD, then
// [IB] USER / PASSWORD of PQXZEL.ini, then the shipped pqxzel-defaults.ini beside the program;
// [IB] ROLE of PQXZEL.ini. A station of an office logs in with the person's own account instead
// (access/core/ContasServidor.h).
DbCredentials loadCredentials();
// An office's station: the database is named on a server ("host:/path" in [IB] BANCO or --db) and
// no administrator's database account is given in the environment.
bool modoEscritorio(const QString &pastaBanco);
// The station's PQXZEL.ini still holds a database user or password, which an office no longer
// uses: the text that says to remove them, empty when there is none.
QString avisoSenhaNaEstacao();
QString settingsDefaultsPath();
// Seconds an attach waits for a database held by a process that does not answer, by the same
// road: PQXZEL_DB_WAIT, [IB] ESPERA of PQXZEL.ini, of the shipped defaults; 30 when none.
int loadAttachWait();

} // namespace pqx
