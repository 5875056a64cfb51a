#pragma once
// Backup and restore of the application database through Firebird's services manager. The
// server writes and reads the .GDK file itself, so it is the same format gbak uses.
#include "db/core/Database.h"

#include <QString>
#include <functional>

namespace pqx
{

class DataModule;

// One line of the service's verbose output, as it arrives.
using ServiceLineFn = std::function<void(const QString &line)>;

// Where the services manager lives for a database name: "host:path" goes through that server
// ("host:service_mgr"), a bare path through the embedded engine ("service_mgr").
struct ServiceTarget {
    QString host; // empty for the embedded engine
    QString path; // the database path as the server sees it
    QString serviceManager() const;
    QString withHost(const QString &serverPath) const; // "host:" + path, or the path alone
};
ServiceTarget serviceTarget(const QString &databaseName);

// Runs a backup of databaseName into backupFile (a path the server can write). Throws DbError
// with the server's text.
void backupDatabase(const QString &databaseName, const QString &backupFile, const DbCredentials &cred,
                    const ServiceLineFn &onLine);

// Restores backupFile over databaseName (replace, use all space, 3000 buffers, page size 4096).
// The backup is first restored to a scratch database beside the target, so that a file that is
// not a backup, or a damaged one, fails before the live database is touched. Throws DbError.
void restoreDatabase(const QString &databaseName, const QString &backupFile, const DbCredentials &cred,
                     const ServiceLineFn &onLine);

// The restore as the window and the command line run it: closes the application connection,
// restores, and reopens the connection whatever happened. Throws DbError after reopening.
void restoreApplicationDatabase(DataModule &dm, const QString &backupFile, const ServiceLineFn &onLine);

} // namespace pqx
