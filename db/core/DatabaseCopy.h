#pragma once
// All-or-nothing work on the application database: a copy beside the database file takes the
// work and takes the file's place in one rename only when the work ended whole. Until then the
// database stays as it was, whatever happens to the process; a copy left by a killed run is a
// stale temporary of the output writer, removed later.
#include <QString>
#include <memory>

namespace pqx
{

class DataModule;
class OutputFile;

class DatabaseCopy
{
public:
    // A file on this machine opened by the embedded engine: a server keeps its files out of our reach.
    static bool possible(const QString &databaseName);

    // Closes dm's connection, keeps every other attachment out of the database file for as long
    // as the copy lives, copies the file beside it and connects dm to the copy. Throws DbError
    // (the database in use by another process, the copy not written), dm then on the database again.
    explicit DatabaseCopy(DataModule &dm);
    ~DatabaseCopy(); // not put in place: discarded
    DatabaseCopy(const DatabaseCopy &) = delete;
    DatabaseCopy &operator=(const DatabaseCopy &) = delete;

    const QString &database() const { return m_database; }
    // Closes the copy, renames it over the database and connects dm to it. Throws DbError; the
    // database is then as it was and dm on it.
    void putInPlace();
    // The copy goes; dm is on the database again. Never raises.
    void discard();

private:
    void reconnect();

    DataModule &m_dm;
    QString m_database;
    int m_lock = -1;
    std::unique_ptr<OutputFile> m_copy;
};

} // namespace pqx
