#pragma once
// Loads of many rows done by the engine itself: the rows, already converted and checked, are
// written to a fixed-width file in a folder the engine may read, an external table is declared
// over it and the real table is loaded with one INSERT ... SELECT inside the caller's transaction.
//
// The engine does not see a table declared in a transaction that is still open, so each external
// table is declared and committed on its own before the load, under a name of its own, and dropped
// when the load's owner ends (after the import's commit or rollback): a failure leaves no data
// change, only an empty declaration that the next run drops. Where the engine refuses external
// files (a server without such a folder, a configuration of the user's own) the rows go through
// the row statements as before.
#include "db/core/BulkWriter.h"

#include "base/OutputFile.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace pqx
{

class Database;
class ExternalLoad;

// One import's use of external files. Declare it before the import's unit of work, so that it ends
// after it: its end drops the external tables it declared.
class ExternalLoad
{
public:
    explicit ExternalLoad(Database &db);
    ~ExternalLoad();
    ExternalLoad(const ExternalLoad &) = delete;
    ExternalLoad &operator=(const ExternalLoad &) = delete;

    bool active() const { return m_active; }
    const QString &folder() const { return m_folder; }
    // Which road the rows take, for the import's log (Portuguese).
    const QString &road() const { return m_road; }

    // An inserter of rows into table (columns of types; cut as in BulkWriter). skipDuplicates:
    // a row whose key is already there is left out, the first one standing. Without a load (or an
    // inactive one) it is the row statement; blockRows sets that statement's rows per block (0:
    // its own choice).
    static std::unique_ptr<RowInserter> inserter(ExternalLoad *load, Transaction &tr, const QString &table,
                                                 const QStringList &columns, std::vector<ColumnType> types,
                                                 std::vector<bool> cut = {}, bool skipDuplicates = false,
                                                 int blockRows = 0);

    // Tables of fewer rows than this go through the row statement: declaring a table costs more
    // than it saves there. Tests set 0 so that every table takes the file.
    static void setMinimumRows(int rows);
    static int minimumRows();

    // Declares an external table over file with the given column definitions, in a transaction of
    // its own; returns its name. Throws DbError.
    QString declare(const QString &file, const QStringList &columnDefinitions);

    // Declares now, in one transaction, an external table over every column of each of these
    // tables, for their loads to come (a load writes its columns there and leaves the others
    // blank). Call it before the import writes: a declaration committed while the import's changed
    // pages wait in the engine's cache makes the engine write them all out then, one synchronous
    // write each. A load without a prepared table declares its own when it needs it, as every load
    // does when this fails.
    void prepare(const QStringList &tables);

    // The file and the external table prepared for table, taken once; null when none.
    struct Prepared {
        QString table;
        QStringList columns; // every column of the table, in its order
        std::vector<ColumnType> types;
        std::unique_ptr<OutputFile> file;
        QString name;
    };
    std::unique_ptr<Prepared> takePrepared(const QString &table);

private:
    void dropDeclared();
    void removeLeftovers();
    QString newName() const;

    Database &m_db;
    bool m_active = false;
    QString m_folder, m_road;
    QStringList m_declared;
    std::vector<std::unique_ptr<Prepared>> m_prepared;
};

// The folder where the engine may read the program's load files, for a database name: the
// embedded engine's own folder, or on a server the one named by PQXZEL_CARGA_SERVIDOR. Empty, with
// why set, when there is none.
QString Pasta_Carga(const QString &databaseName, QString *why = nullptr);

} // namespace pqx
