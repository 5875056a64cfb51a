#pragma once
// SQL built line by line with named parameters, named after what they hold (":CMP", ":UID"); values
// are always bound, never spliced into the text. Reads are typed and by field name.
#include "base/Money.h"

#include <QDate>
#include <QDateTime>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace pqx
{

class Transaction;

// Splits named parameters out of SQL: ":NAME" outside quoted literals and comments becomes "?".
struct ParsedSql {
    QString sql;
    QStringList names; // one per "?", upper case, repeats allowed
};
ParsedSql parseNamedParameters(const QString &sql);

class Query
{
public:
    explicit Query(Transaction &tr);
    Query(Transaction &tr, const QString &sql);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void clear();                    // closes, empties the text and the parameters
    Query &add(const QString &line); // appends one line of SQL
    void setSql(const QString &sql);
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }

    // Parameters by name (case-insensitive, without the colon) or by position of first use.
    Query &bind(const QString &name, const QVariant &value);
    Query &bind(int position, const QVariant &value);
    Query &bindMoney(const QString &name, Money value) { return bind(name, value.toDouble()); }
    Query &bindNull(const QString &name) { return bind(name, QVariant()); }
    QStringList parameterNames() const; // distinct names in order of first use

    void prepare(); // compiles the statement without running it; the engine checks privileges here
    void exec();    // runs the statement; for a SELECT, opens and closes it at once
    void open();    // opens a cursor (runs a non-SELECT as exec)
    bool next();    // fetches the next row; false at the end
    void close();
    bool isOpen() const;
    int rowsAffected() const { return m_affected; }

    // Convenience: open, fetch the first row; false when there is none (the query stays open).
    bool first();

    int fieldCount() const;
    QString fieldName(int i) const;
    int fieldIndex(const QString &name) const; // -1 when absent
    bool isNull(const QString &name) const;
    bool isNull(int i) const;
    // CHAR values come back without their trailing blanks; VARCHAR as stored.
    QVariant value(const QString &name) const;
    QVariant value(int i) const;
    QString str(const QString &name) const;    // NULL gives ""
    QString str(int i) const;                  // by position: text without a QVariant per value
    QString rawStr(const QString &name) const; // CHAR with its padding
    QString rawStr(int i) const;
    qint64 integer(const QString &name) const; // NULL gives 0
    qint64 integer(int i) const;               // by position, without a QVariant for an integer column
    // The Windows-1252 bytes of a text column of the current row, a CHAR without its padding, valid
    // until the next fetch; empty for NULL. For the loops over a whole table that keep no text.
    QByteArrayView bytes(int i) const;
    double dbl(const QString &name) const; // NULL gives 0
    double dbl(int i) const;
    Money money(const QString &name) const; // exact for NUMERIC columns
    QDate date(const QString &name) const;

    struct Impl; // internal, public only for the implementation's helpers

private:
    std::unique_ptr<Impl> d;
    Transaction &m_tr;
    QStringList m_lines;
    int m_affected = 0;
    void prepareIfNeeded();
    int requireField(const QString &name) const;
};

// Runs one statement with parameters given in order of first use; returns rows affected.
int execSql(Transaction &tr, const QString &sql, const QVariantList &params = {});

} // namespace pqx
