#pragma once
// The DDL forms the upgrade uses, each asking the catalogue first so that a step can run again
// after a failure. Every statement is committed at once: Firebird only lets later statements use
// an object whose creation is committed.
#include <QString>

namespace pqx
{

class Transaction;

class SchemaEdit
{
public:
    explicit SchemaEdit(Transaction &tr) : m_tr(tr) {}

    void run(const QString &sql); // executes and commits

    bool hasTable(const QString &table);
    bool hasColumn(const QString &table, const QString &column);

    void dropTableIfPresent(const QString &table);
    // Drop when present, then create with the column list "(...)".
    void recreateTable(const QString &table, const QString &columns);
    void createTableIfAbsent(const QString &table, const QString &columns);

    void dropColumnIfPresent(const QString &table, const QString &column);
    void addColumnIfAbsent(const QString &table, const QString &column, const QString &type);
    // Drop when present, then add again.
    void readdColumn(const QString &table, const QString &column, const QString &type);

    void dropConstraintIfPresent(const QString &table, const QString &constraint);
    void addPrimaryKey(const QString &table, const QString &constraint, const QString &columns);
    // Drops the key when present, changes the column's type and adds the key again.
    void retypeKeyColumn(const QString &table, const QString &key, const QString &keyColumns, const QString &column,
                         const QString &type);
    void createIndexIfAbsent(const QString &index, const QString &table, const QString &columns);

private:
    Transaction &m_tr;
};

} // namespace pqx
