#pragma once
// Backup and restore of the application database through Firebird's services manager. The
// server writes and reads the .GDK file itself, so it is the same format gbak uses.
#include "base/Session.h"
#include "db/core/Database.h"

#include <QString>
#include <functional>

namespace pqx
{

class DataModule;
class Progress;
struct CopiaSeguranca;

// One line of the service's verbose output, as it arrives.
using ServiceLineFn = std::function<void(const QString &line)>;

// Where the services manager lives for a database name: "host:path" goes through that server
// ("host:service_mgr"), a bare path through the embedded engine ("service_mgr").
struct ServiceTarget {
    QString host; // empty for the embedded engine
    QString path; // the database path as the server sees it
    QString serviceManager() const;
    QString withHost(const QString &serverPath) const; // "host:" + path, or the path alone
    bool isLocal() const;                              // the embedded engine or a server on this machine
};
ServiceTarget serviceTarget(const QString &databaseName);

// Runs a backup of databaseName into backupFile (a path the server can write). On this machine the
// file goes through the output writer: it appears only when the backup is whole. Throws DbError
// with the server's text, OutputError when the file cannot be put in place.
void backupDatabase(const QString &databaseName, const QString &backupFile, const DbCredentials &cred,
                    const ServiceLineFn &onLine);

// Restores backupFile in place of databaseName (use all space, 3000 buffers, page size 4096): into
// a new file beside the database, which then takes its name in one rename, so that a bad file, a
// failure or the program stopped midway leave the live database as it was. Refused while others
// are attached. A server on another machine restores the proven backup over the database itself.
// Throws DbError.
void restoreDatabase(const QString &databaseName, const QString &backupFile, const DbCredentials &cred,
                     const ServiceLineFn &onLine);

// The restore as the window and the command line run it: closes the application connection,
// restores, and reopens the connection whatever happened. Throws DbError after reopening.
void restoreApplicationDatabase(DataModule &dm, const QString &backupFile, const ServiceLineFn &onLine);
// The same after a safety copy of the database as it is (what the window and the command line run).
void restoreApplicationDatabase(AppContext &ctx, const QString &backupFile, const ServiceLineFn &onLine,
                                Progress &progress);

// Puts a safety copy back in the database's place by the same whole-file swap, after a safety copy
// of the database as it is. Throws Recusa (the copy is not on this machine), Falha, DbError,
// Cancelado; the database is then as it was.
void restoreSafetyCopy(AppContext &ctx, const CopiaSeguranca &copia, const ServiceLineFn &onLine, Progress &progress);

} // namespace pqx
