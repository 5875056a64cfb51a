#pragma once
// Presence of schema objects, asked of the server's catalogue (names compared in upper case).
#include <QString>
#include <QStringList>

namespace pqx
{

class Transaction;

bool tableExists(Transaction &tr, const QString &table);
bool columnExists(Transaction &tr, const QString &table, const QString &column);
// Columns of a table in their order; empty when the table does not exist.
QStringList tableColumns(Transaction &tr, const QString &table);
bool constraintExists(Transaction &tr, const QString &constraint); // primary/unique/foreign keys, checks
bool indexExists(Transaction &tr, const QString &index);
// Type of a column as the DDL would spell it ("CHAR(7)", "VARCHAR(9)", "INTEGER", "DOUBLE PRECISION",
// "NUMERIC(15,2)"...); empty when the column does not exist.
QString columnType(Transaction &tr, const QString &table, const QString &column);

// Copies the rows of table whose cmpColumn is origem as rows of nova, every column the catalogue
// lists except those in skipped (they start empty): a table version that added columns keeps them.
// Does nothing for a table that does not exist.
void copyRowsOfCompetence(Transaction &tr, const QString &table, const QString &cmpColumn, const QString &origem,
                          const QString &nova, const QStringList &skipped = {});

} // namespace pqx
