/*
 * Tests the database layer in three parts: the named-parameter parser on its own, then Query
 * against a test database, then Money formatting and rounding. The Query tests use one table with
 * a column of each type and cover binding, reuse of a prepared statement, typed reads and NULLs,
 * positional binding, row-lock conflicts between two attachments, the attachment's page cache and
 * server error text. QueryTest's SetUp creates and commits that table before each test. The
 * fixture tests then work through the TestDb transaction t.tx(), committing or rolling it back as
 * they go.
 */
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

using namespace pqx;

TEST(NamedParameters, ParsesNamesOutsideLiterals)
{
    // Each case pairs the input SQL with the text expected after parsing and the names expected,
    // in order of appearance.
    struct Case {
        const char *sql, *expect;
        QStringList names;
    };
    // Names come back upper-cased, so parametro0 becomes PARAMETRO0, and a repeated name is listed
    // once per placeholder. A colon inside a quoted literal (even after a doubled quote) or in a
    // -- comment is left as written, and so is one followed by a quote, as in ':'.
    const Case cases[] = {
        {"select * from T where A = :CMP and B = :parametro0",
         "select * from T where A = ? and B = ?",
         {"CMP", "PARAMETRO0"}},
        {"update T set A = :X where B = :X", "update T set A = ? where B = ?", {"X", "X"}},
        {"select ':NAO' from T where A = :SIM", "select ':NAO' from T where A = ?", {"SIM"}},
        {"select 'it''s :NAO' from T -- :COMENT\nwhere A=:A",
         "select 'it''s :NAO' from T -- :COMENT\nwhere A=?",
         {"A"}},
        {"select a||':'||b from T", "select a||':'||b from T", {}},
    };
    for (const Case &c : cases) {
        const ParsedSql p = parseNamedParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.expect)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

class QueryTest : public ::testing::Test
{
protected:
    test::TestDb t;
    void SetUp() override
    {
        execSql(t.tx(), QStringLiteral(
                            "create table T (C CHAR(7) NOT NULL, V VARCHAR(40), I INTEGER, D DOUBLE PRECISION, "
                            "N NUMERIC(15,2), S NUMERIC(6,2), DT DATE, TS TIMESTAMP, SM SMALLINT, B BLOB SUB_TYPE 1)"));
        // Committing the table definition here makes the table usable by each test's statements.
        t.tx().commit();
    }
};

TEST_F(QueryTest, RoundTripsEveryColumnTypeAndNulls)
{
    Query ins(t.tx());
    ins.add(QStringLiteral("insert into T (C, V, I, D, N, S, DT, TS, SM, B)"));
    ins.add(QStringLiteral("values (:C, :V, :I, :D, :N, :S, :DT, :TS, :SM, :B)"));
    // Names are matched without regard to case and may be given with their leading colon, as "v"
    // and ":I" show.
    ins.bind(QStringLiteral("C"), QStringLiteral("1234567"))
        .bind(QStringLiteral("v"), QStringLiteral("AÇÃO é ü €"))
        .bind(QStringLiteral(":I"), 42)
        .bind(QStringLiteral("D"), 1.5)
        .bind(QStringLiteral("N"), 12345.67)
        .bind(QStringLiteral("S"), QStringLiteral("80.25"))
        .bind(QStringLiteral("DT"), QDate(2026, 3, 1))
        .bind(QStringLiteral("TS"), QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)))
        .bind(QStringLiteral("SM"), 7)
        .bind(QStringLiteral("B"), QStringLiteral("texto longo"));
    ins.exec();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // Same prepared statement again, with NULLs and a longer text than before.
    ins.bind(QStringLiteral("C"), QStringLiteral("12"))
        .bind(QStringLiteral("V"), QString(40, QLatin1Char('x')))
        .bindNull(QStringLiteral("I"))
        .bindNull(QStringLiteral("D"))
        .bindNull(QStringLiteral("N"))
        .bindNull(QStringLiteral("S"))
        .bindNull(QStringLiteral("DT"))
        .bindNull(QStringLiteral("TS"))
        .bindNull(QStringLiteral("SM"))
        .bindNull(QStringLiteral("B"));
    // The second run reuses the statement with a shorter CHAR value and a 40-character VARCHAR,
    // which fills V to its declared size.
    ins.exec();
    t.tx().commit();

    // Descending order puts '1234567' before '12     ', since the third character '3' sorts after
    // the padding space.
    Query q(t.tx(), QStringLiteral("select * from T order by C desc"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.str(QStringLiteral("C")), QStringLiteral("1234567"));
    EXPECT_EQ(q.str(QStringLiteral("V")), QStringLiteral("AÇÃO é ü €"));
    EXPECT_EQ(q.integer(QStringLiteral("I")), 42);
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("D")), 1.5);
    EXPECT_EQ(q.str(QStringLiteral("D")), QStringLiteral("1.5")); // not rounded to a whole number
    EXPECT_EQ(q.str(QStringLiteral("N")), QStringLiteral("12345.67"));
    // raw() keeps four decimal places: 12345.67 is 123456700 and 80.25 is 802500.
    EXPECT_EQ(q.money(QStringLiteral("N")).raw(), 123456700);
    EXPECT_EQ(q.money(QStringLiteral("S")).raw(), 802500);
    EXPECT_EQ(q.date(QStringLiteral("DT")), QDate(2026, 3, 1));
    EXPECT_EQ(q.value(QStringLiteral("TS")).toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(q.integer(QStringLiteral("SM")), 7);
    EXPECT_EQ(q.str(QStringLiteral("B")), QStringLiteral("texto longo"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("C")), QStringLiteral("12"));
    // str() trims the CHAR(7) padding, while rawStr() returns the value with its five trailing
    // spaces.
    EXPECT_EQ(q.rawStr(QStringLiteral("C")), QStringLiteral("12     "));
    EXPECT_TRUE(q.isNull(QStringLiteral("I")));
    EXPECT_TRUE(q.isNull(QStringLiteral("B")));
    // A NULL read through str() gives a null QString.
    EXPECT_EQ(q.str(QStringLiteral("N")), QString());
    EXPECT_FALSE(q.next());
}

TEST_F(QueryTest, SameParameterTwiceAndPositional)
{
    execSql(t.tx(), QStringLiteral("insert into T (C, I) values (?, ?)"), {QStringLiteral("A"), 1});
    execSql(t.tx(), QStringLiteral("insert into T (C, I) values (?, ?)"), {QStringLiteral("B"), 2});
    Query q(t.tx());
    q.add(QStringLiteral("select C from T where I = :X or C = :Y or I = :X + 1 order by C"));
    // Positional indexes count distinct names in order of first appearance. Index 0 fills both :X
    // places and index 1 fills :Y, so the filter becomes I = 1 or C = 'zz' or I = 2, which matches
    // A and B.
    q.bind(0, 1).bind(1, QStringLiteral("zz"));
    q.open();
    QStringList got;
    while (q.next())
        got << q.str(QStringLiteral("C"));
    EXPECT_EQ(got, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(QueryTest, LockConflictBetweenTwoAttachmentsIsRefusedAtOnce)
{
    execSql(t.tx(), QStringLiteral("insert into T (C, I) values ('X', 1)"));
    t.tx().commit();
    // The first attachment takes a row lock on X and keeps its transaction open.
    Query lock(t.tx(), QStringLiteral("select * from T where C = :C for update with lock"));
    lock.bind(QStringLiteral("C"), QStringLiteral("X"));
    ASSERT_TRUE(lock.first());

    auto other = t.secondConnection();
    Query q2(other->tx(), QStringLiteral("select * from T where C = 'X' for update with lock"));
    // The test expects LockConflictError from the second attachment's locking select. Open and the
    // first fetch are both inside the check, so the error may come from either.
    EXPECT_THROW(
        {
            q2.open();
            q2.next();
        },
        LockConflictError);
    // Each refused statement is followed by a rollback, so the second attachment runs its next
    // statement in a fresh transaction.
    other->tx().rollback();
    Query upd(other->tx(), QStringLiteral("update T set I = 2 where C = 'X'"));
    EXPECT_THROW(upd.exec(), LockConflictError);
    other->tx().rollback();
    // Rolling back the first transaction releases its lock on X.
    t.tx().rollback();
    // Released: the other attachment gets it now.
    Query q3(other->tx(), QStringLiteral("update T set I = 3 where C = 'X'"));
    EXPECT_NO_THROW(q3.exec());
}

TEST_F(QueryTest, AttachmentAsksForALargePageCache)
{
    Query q(t.tx(), QStringLiteral("select MON$PAGE_BUFFERS from MON$DATABASE"));
    ASSERT_TRUE(q.first());
    // The attachment is expected to have requested 8192 page buffers.
    EXPECT_EQ(q.value(0).toInt(), 8192);
}

TEST_F(QueryTest, ErrorsCarryTheServerText)
{
    try {
        execSql(t.tx(), QStringLiteral("select * from NAO_EXISTE"));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NAO_EXISTE"))) << e.message().toStdString();
    }
}

TEST(Money, FormatsAndRounds)
{
    // Amounts format with dots between thousands and a comma before two decimals, rounding to
    // cents. 1234567.891 gives 1.234.567,89, and -0.005 rounds away from zero to -0,01.
    EXPECT_EQ(Money::fromDouble(1234567.891).format(), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(Money::fromDouble(-0.005).format(), QStringLiteral("-0,01"));
    EXPECT_EQ(Money::fromDouble(0).format(), QStringLiteral("0,00"));
    // 56 percent of 100 is 56.00, which is 560000 in the four-decimal raw form.
    EXPECT_EQ(Money::fromDouble(100).percent(Money::fromDouble(56)).raw(), 560000);
    // 2.675 rounds up to 268 cents.
    EXPECT_EQ(Money::fromDouble(2.675).cents(), 268);
}
