/*
 * Creates program tables in a test database from a schema file written at build time. The file is
 * parsed once, on first use, into statements per table name, and createRealTables runs each
 * requested table's statements in file order.
 */
#include "tests/support/RealSchema.h"
#include "db/core/Query.h"

#include <QFile>
#include <QHash>
#include <stdexcept>

namespace pqx::test
{

namespace
{

// Written at build time by pqxzel-test-schema from a database the program created and upgraded.
const QHash<QString, QStringList> &statements()
{
    static const QHash<QString, QStringList> all = [] {
        QHash<QString, QStringList> out;
        QFile f(QStringLiteral(PQXZEL_TEST_SCHEMA));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read test-schema.sql: build the tests");
        for (const QByteArray &line : f.readAll().split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            // Each line is a name, a tab and a statement; lines without a tab or with an empty
            // name are skipped.
            if (tab > 0) out[QString::fromUtf8(line.left(tab))] << QString::fromUtf8(line.mid(tab + 1));
        }
        return out;
    }();
    return all;
}

} // namespace

void createRealTables(Transaction &tr, const QStringList &tables)
{
    for (const QString &t : tables) {
        // Names are matched upper-case, so lower-case names match too.
        const auto it = statements().constFind(t.toUpper());
        if (it == statements().cend()) throw std::runtime_error("not a table of the program: " + t.toStdString());
        for (const QString &s : *it) {
            execSql(tr, s);
            tr.commit();
        }
    }
}

} // namespace pqx::test
