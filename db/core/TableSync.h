#pragma once
// Brings the rows of a table within a scope (a competence, or the whole table) to exactly the
// rows given, touching only what differs: rows already stored with the same values are left
// alone, changed ones updated, new ones inserted, and the stored rows not given deleted. A
// monthly re-import of an unchanged kit thus writes almost nothing.
//
// Rows are given in any order; a key given twice keeps its first row (callers that want the
// last one pass each key once). The stored rows of the scope are held as fixed-width records,
// about 25 MB for a million short rows.
#include "db/core/BulkWriter.h"
#include "db/core/ExternalLoad.h"

#include <QHash>
#include <QSet>
#include <QVariantList>

namespace pqx
{

// Columns of every user table, read once from the catalogue. The kit import runs also inside the
// upgrade, on tables that later steps will still widen: it writes only what the tables have now.
class PresentColumns
{
public:
    explicit PresentColumns(Transaction &tr);
    bool hasTable(const QString &table) const { return m_columns.contains(table.toUpper()); }
    bool has(const QString &table, const QString &column) const;

private:
    QHash<QString, QSet<QString>> m_columns;
};

struct SyncPlan {
    QString table;
    QStringList keys;   // identify a row (all NOT NULL)
    QStringList values; // written from the rows given; other columns are left as they are
    QString scope;      // condition on the table, "" for the whole table; may use named parameters
                        // (":CMP"), bound from scopeParams in order of first use
    QList<QByteArray> scopeParams;
    std::vector<bool> cut; // per key then value column: cut over-long text (see BulkWriter)
};

class TableSync
{
public:
    // With present: the value columns the table lacks are left out of the plan, and their cells
    // out of every row given (rows keep the plan's full shape). With load, new rows may go in
    // through the engine's external files.
    TableSync(Transaction &tr, SyncPlan plan, const PresentColumns *present = nullptr, ExternalLoad *load = nullptr);
    ~TableSync();

    // Cells in the order keys then values.
    void add(const Row &row);
    // Value columns left out because the table lacks them.
    const QStringList &leftOut() const { return m_leftOut; }
    // Writes what is pending and deletes the stored rows of the scope that were not given.
    void finish();

    qint64 inserted() const { return m_inserted ? m_inserted->rows() : 0; }
    qint64 updated() const { return m_updated ? m_updated->rows() : 0; }
    qint64 deleted() const { return m_deleted; }
    qint64 unchanged() const { return m_unchanged; }

private:
    void addRow(const Row &row);
    int find(const char *key) const;
    Transaction &m_tr;
    SyncPlan m_plan;
    QStringList m_leftOut;
    std::vector<size_t> m_kept; // cells of a given row written, when some columns were left out
    Row m_projected;
    std::vector<ColumnType> m_keyTypes, m_valueTypes, m_allTypes;
    int m_keyWidth = 0, m_valueWidth = 0, m_stride = 0;
    std::vector<char> m_stored;   // records of the scope: key then values
    std::vector<quint32> m_order; // indexes sorted by key
    std::vector<char> m_seen;
    std::vector<char> m_scratch;
    std::unique_ptr<RowInserter> m_inserted;
    std::unique_ptr<BulkWriter> m_updated;
    qint64 m_deleted = 0, m_unchanged = 0;
    QSet<QByteArray> m_insertedFirstKeys; // first key column of the rows inserted
};

// Replaces the rows of a scope by the rows given, for tables without a key (several equal rows
// may stand): deletes the scope, then inserts.
class TableReplace
{
public:
    TableReplace(Transaction &tr, const QString &table, const QStringList &columns, const QString &scope,
                 const QVariantList &scopeParams, std::vector<bool> cut = {}, ExternalLoad *load = nullptr);
    void add(const Row &row) { m_writer->add(row); }
    void finish() { m_writer->flush(); }
    qint64 rows() const { return m_writer->rows(); }

private:
    std::unique_ptr<RowInserter> m_writer;
};

} // namespace pqx
