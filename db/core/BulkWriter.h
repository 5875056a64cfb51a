#pragma once
// Fast writing of many rows: one row's statement (INSERT, UPDATE, DELETE with "?" marks) is
// repeated in an EXECUTE BLOCK of many rows, prepared once and executed per block, with the
// values copied straight into the engine's message. Used by the imports for tables of up to a
// million rows, where building a QVariant per value would cost more than the engine's own work.
#include "base/ImportError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Firebird
{
class IStatement;
class IMessageMetadata;
} // namespace Firebird

namespace pqx
{

class Transaction;
class DbError;

// Type of a column as the engine reports it.
struct ColumnType {
    QString name;
    unsigned type = 0;   // SQL_TEXT, SQL_VARYING, SQL_DOUBLE, SQL_LONG, SQL_SHORT, SQL_INT64
    unsigned length = 0; // bytes (characters: the connection has no character set)
    int scale = 0;
    bool isText() const;
    QString sqlType() const;  // "CHAR(6)", "VARCHAR(9)", "DOUBLE PRECISION", ...
    int encodedWidth() const; // bytes of this column in an encoded record (see Cell)
};

// Types of columns of a table (throws DbError when the table or a column is missing).
std::vector<ColumnType> columnTypes(Transaction &tr, const QString &table, const QStringList &columns);
// Bytes of an encoded record of these columns (see encodeCells).
int encodedWidth(const std::vector<ColumnType> &types);
// ":A, :B, :C": one named parameter per column.
QString parameterNames(const QStringList &columns);
// "INSERT INTO table (columns) VALUES (:column, ...)": the row statement of an insert.
QString insertSql(const QString &table, const QStringList &columns);

// One value. Text is Windows-1252 bytes; trailing blanks are not significant.
struct Cell {
    enum Kind : unsigned char { Null, Text, Number };
    Kind kind = Null;
    QByteArray text;
    double number = 0;
    void setText(const char *p, qsizetype n);
    void setText(const QByteArray &b) { setText(b.constData(), b.size()); }
    void setNumber(double v)
    {
        kind = Number;
        number = v;
    }
    void setNull() { kind = Null; }
};
using Row = std::vector<Cell>;

// The text a text column gets from a cell (a number with 15 significant digits); a text longer than
// the column is cut when cut, otherwise refused with ImportError naming the column.
QByteArray cellText(const ColumnType &t, const Cell &c, bool cut);
// Whether an engine error is a violation of a primary or unique key.
bool isDuplicateKey(const DbError &e);

// Writes rows into a fixed-width record (null flag + value padded to the column's width) so
// that rows read from the database and rows read from a file compare byte for byte.
void encodeCells(const std::vector<ColumnType> &types, const Cell *cells, char *out);

// Inserts rows into one table, by whichever road (see ExternalLoad).
class RowInserter
{
public:
    virtual ~RowInserter() = default;
    virtual void add(const Cell *cells) = 0;
    void add(const Row &row) { add(row.data()); }
    // Writes what is pending; more rows may follow.
    virtual void flush() = 0;
    virtual qint64 rows() const = 0;
};

class BulkWriter : public RowInserter
{
public:
    // rowSql: the statement of one row with one named parameter (":NAME") per value, in the order
    // of types; a statement whose parameters do not match the values throws DbError.
    // cut: per value, whether a text longer than its column is cut (descriptions) instead of
    // being refused (codes).
    BulkWriter(Transaction &tr, const QString &rowSql, std::vector<ColumnType> types, std::vector<bool> cut = {});
    ~BulkWriter() override;
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    // Rows violating a unique key are skipped instead of failing (a duplicate record of a file).
    void setSkipDuplicates(bool on) { m_skipDuplicates = on; }
    using RowInserter::add;
    void add(const Cell *cells) override;
    void flush() override;
    qint64 rows() const override { return m_rows; }
    qint64 skipped() const { return m_skipped; }

    // The same rows through one prepared single-row statement: the reference road.
    void setBlockRows(int n) { m_blockRows = std::max(1, n); }
    // The row statement is several statements separated by ";" (one row's work done by the engine
    // itself): it runs inside an EXECUTE BLOCK even for a single row.
    void setCompoundRow(bool on) { m_compoundRow = on; }

    struct Stmt;

private:
    void run(Stmt &s, int count);
    void runOneByOne(int count);
    void fill(Stmt &s, int slot, const Cell *cells);
    Stmt &statementFor(int rows);
    Stmt &blockStatement();
    Transaction &m_tr;
    QString m_rowSql;
    std::vector<ColumnType> m_types;
    std::vector<bool> m_cut;
    int m_blockRows = 1;
    bool m_skipDuplicates = false;
    bool m_compoundRow = false;
    std::vector<std::unique_ptr<Stmt>> m_stmts; // full block and single row
    std::vector<Row> m_pending;
    int m_pendingCount = 0;
    qint64 m_rows = 0, m_skipped = 0;
};

// Reads the rows of a SELECT as encoded records (see encodeCells), with no QVariant per value.
// Calls sink(record) for each row; the record is valid only during the call. params: the values
// of the named parameters, in order of first use (a name used twice takes one value).
void readEncoded(Transaction &tr, const QString &sql, const std::vector<ColumnType> &types,
                 const std::function<void(const char *)> &sink, const QList<QByteArray> &params = {});

} // namespace pqx
