/*
 * Wraps each DDL form the upgrade needs in a catalogue check, so that a step can run again after a
 * failure without tripping over objects it already made. Every form ends in run(), which executes
 * one statement through a Query on the shared transaction and commits it at once. The checks use
 * the catalogue functions on that same transaction. The composite forms (recreateTable,
 * readdColumn, retypeKeyColumn) issue several such statements in order, each committed separately,
 * so a stop between them keeps the earlier ones and the next attempt goes on from there.
 */
#include "schema/core/upgrade/SchemaEdit.h"
#include "db/core/Catalog.h"
#include "db/core/Database.h"
#include "db/core/Query.h"

namespace pqx
{

// Object names below are the program's own constants; nothing from outside reaches this text.
void SchemaEdit::run(const QString &sql)
{
    {
        // The inner scope ends the Query before the transaction commits.
        Query q(m_tr);
        q.add(sql);
        q.exec();
    }
    m_tr.commit();
}

bool SchemaEdit::hasTable(const QString &table) { return tableExists(m_tr, table); }

bool SchemaEdit::hasColumn(const QString &table, const QString &column) { return columnExists(m_tr, table, column); }

void SchemaEdit::dropTableIfPresent(const QString &table)
{
    if (hasTable(table)) run(QStringLiteral("DROP TABLE %1").arg(table));
}

void SchemaEdit::recreateTable(const QString &table, const QString &columns)
{
    dropTableIfPresent(table);
    // Runs unconditionally because the drop above has just removed the table, so a table that
    // existed comes back with no rows.
    run(QStringLiteral("CREATE TABLE %1 %2").arg(table, columns));
}

void SchemaEdit::createTableIfAbsent(const QString &table, const QString &columns)
{
    if (!hasTable(table)) run(QStringLiteral("CREATE TABLE %1 %2").arg(table, columns));
}

void SchemaEdit::dropColumnIfPresent(const QString &table, const QString &column)
{
    if (hasColumn(table, column)) run(QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column));
}

void SchemaEdit::addColumnIfAbsent(const QString &table, const QString &column, const QString &type)
{
    if (!hasColumn(table, column)) run(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, type));
}

void SchemaEdit::readdColumn(const QString &table, const QString &column, const QString &type)
{
    dropColumnIfPresent(table, column);
    // Whatever the column held is lost: it comes back empty on every row.
    run(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, type));
}

void SchemaEdit::dropConstraintIfPresent(const QString &table, const QString &constraint)
{
    // The lookup is by constraint name alone; the table is used only to build the statement.
    if (constraintExists(m_tr, constraint))
        run(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table, constraint));
}

void SchemaEdit::addPrimaryKey(const QString &table, const QString &constraint, const QString &columns)
{
    // Not checked: adding a key whose name already exists raises DbError, so callers drop it
    // first.
    run(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)").arg(table, constraint, columns));
}

void SchemaEdit::retypeKeyColumn(const QString &table, const QString &key, const QString &keyColumns,
                                 const QString &column, const QString &type)
{
    // The key comes off before the type change and goes back on after it. Each statement commits
    // on its own, so a stop after the drop leaves the table without its key until the step runs
    // again.
    dropConstraintIfPresent(table, key);
    run(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(table, column, type));
    addPrimaryKey(table, key, keyColumns);
}

void SchemaEdit::createIndexIfAbsent(const QString &index, const QString &table, const QString &columns)
{
    // Checked by index name only, so an index of that name on other columns is left as it is.
    if (!indexExists(m_tr, index)) run(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, table, columns));
}

} // namespace pqx
