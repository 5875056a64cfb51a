/*
 * Answers questions about a database's schema by querying its system catalogue, and builds one
 * row-copying statement from it. Each existence check goes through any(), which binds its
 * arguments trimmed and upper-cased and reports whether a row came back. tableColumns feeds
 * copyRowsOfCompetence, so the copy follows the columns the table has now.
 */
#include "db/core/Catalog.h"
#include "db/core/Query.h"

namespace pqx
{

// Binds by position, so params must follow the order of the placeholders in sql. Returns true when
// at least one row comes back.
static bool any(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        q.bind(i, params.at(i).toString().trimmed().toUpper());
    return q.first();
}

bool tableExists(Transaction &tr, const QString &table)
{
    return any(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :T"), {table});
}

bool columnExists(Transaction &tr, const QString &table, const QString &column)
{
    return any(tr,
               QStringLiteral("select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T and RDB$FIELD_NAME = :C"),
               {table, column});
}

QStringList tableColumns(Transaction &tr, const QString &table)
{
    Query q(tr, QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T "
                               "order by RDB$FIELD_POSITION"));
    q.bind(QStringLiteral("T"), table.toUpper());
    q.open();
    QStringList out;
    // Catalogue names come back padded with blanks, hence the trim.
    while (q.next())
        out << q.str(QStringLiteral("RDB$FIELD_NAME")).trimmed();
    return out;
}

void copyRowsOfCompetence(Transaction &tr, const QString &table, const QString &cmpColumn, const QString &origem,
                          const QString &nova, const QStringList &skipped)
{
    QStringList insertCols, selectCols;
    // These are the exact catalogue names, so skipped and cmpColumn match only when spelled the
    // same way.
    for (const QString &col : tableColumns(tr, table)) {
        if (skipped.contains(col)) continue;
        insertCols << col;
        // For columns A, CMP, B with cmpColumn CMP and skipped {B}, this gives "Insert Into T
        // (A,CMP) Select A,:NOVA from t Where CMP = :ORIGEM". Each copied row keeps A and takes
        // nova as CMP.
        selectCols << (col == cmpColumn ? QStringLiteral(":NOVA") : col);
    }
    // Empty when the table does not exist or every column is skipped, and then no statement runs.
    if (insertCols.isEmpty()) return;
    Query q(tr);
    q.add(QStringLiteral("Insert Into %1 (%2)").arg(table, insertCols.join(QLatin1Char(','))));
    q.add(QStringLiteral("Select %1").arg(selectCols.join(QLatin1Char(','))));
    q.add(QStringLiteral("from %1").arg(table.toLower()));
    q.add(QStringLiteral("Where %1 = :ORIGEM").arg(cmpColumn));
    q.bind(QStringLiteral("NOVA"), nova);
    q.bind(QStringLiteral("ORIGEM"), origem);
    q.exec();
}

bool constraintExists(Transaction &tr, const QString &constraint)
{
    return any(tr, QStringLiteral("select 1 from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :C"),
               {constraint});
}

bool indexExists(Transaction &tr, const QString &index)
{
    return any(tr, QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = :I"), {index});
}

QString columnType(Transaction &tr, const QString &table, const QString &column)
{
    Query q(tr);
    q.add(QStringLiteral("select F.RDB$FIELD_TYPE T, F.RDB$FIELD_LENGTH L, F.RDB$FIELD_SCALE S,"));
    q.add(QStringLiteral("  F.RDB$FIELD_PRECISION P, F.RDB$CHARACTER_LENGTH CL, F.RDB$FIELD_SUB_TYPE ST"));
    q.add(QStringLiteral("from RDB$RELATION_FIELDS R join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE"));
    q.add(QStringLiteral("where R.RDB$RELATION_NAME = :T and R.RDB$FIELD_NAME = :C"));
    q.bind(QStringLiteral("T"), table.toUpper()).bind(QStringLiteral("C"), column.toUpper());
    if (!q.first()) return {};
    const int type = int(q.integer(QStringLiteral("T")));
    const int scale = int(q.integer(QStringLiteral("S")));
    // Uses the character length when the catalogue has one, else the length in bytes.
    const int len =
        int(q.isNull(QStringLiteral("CL")) ? q.integer(QStringLiteral("L")) : q.integer(QStringLiteral("CL")));
    const int prec = int(q.integer(QStringLiteral("P")));
    // Checked before the switch, which would otherwise say INTEGER: type 8 with precision 9 and
    // scale -2 gives NUMERIC(9,2).
    if (scale < 0 && (type == 7 || type == 8 || type == 16))
        return QStringLiteral("NUMERIC(%1,%2)").arg(prec).arg(-scale);
    switch (type) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        return QStringLiteral("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(len);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(len);
    case 261:
        return QStringLiteral("BLOB");
    case 23:
        return QStringLiteral("BOOLEAN");
    default:
        // An unlisted code comes back as "TYPE" plus the code (9 gives "TYPE9"), never empty, so
        // it cannot be mistaken for a missing column.
        return QStringLiteral("TYPE%1").arg(type);
    }
}

} // namespace pqx
