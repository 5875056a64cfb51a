/*
 * Tests the catalog lookups on a test database: whether a table, column or constraint exists, and
 * the declared type text of a column. Table and column names match whatever their case, and an
 * unknown column's type comes back as an empty string.
 */
#include "db/core/Catalog.h"
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

using namespace pqx;

TEST(Catalog, SeesTablesColumnsKeysAndTypes)
{
    test::TestDb t;
    EXPECT_FALSE(tableExists(t.tx(), QStringLiteral("S_X")));
    execSql(t.tx(),
            QStringLiteral("create table S_X (A CHAR(7) NOT NULL, B VARCHAR(9), C NUMERIC(15,2), D DOUBLE PRECISION)"));
    execSql(t.tx(), QStringLiteral("alter table S_X add constraint S_X01 primary key (A)"));
    // The table and key are committed before the lookups, which then run on the transaction's next
    // work.
    t.tx().commit();
    EXPECT_TRUE(tableExists(t.tx(), QStringLiteral("s_x")));
    EXPECT_TRUE(columnExists(t.tx(), QStringLiteral("S_X"), QStringLiteral("b")));
    EXPECT_FALSE(columnExists(t.tx(), QStringLiteral("S_X"), QStringLiteral("Z")));
    EXPECT_TRUE(constraintExists(t.tx(), QStringLiteral("S_X01")));
    EXPECT_FALSE(constraintExists(t.tx(), QStringLiteral("S_X02")));
    // The type text keeps lengths and scale as declared, such as "CHAR(7)" and "NUMERIC(15,2)".
    EXPECT_EQ(columnType(t.tx(), QStringLiteral("S_X"), QStringLiteral("A")), QStringLiteral("CHAR(7)"));
    EXPECT_EQ(columnType(t.tx(), QStringLiteral("S_X"), QStringLiteral("B")), QStringLiteral("VARCHAR(9)"));
    EXPECT_EQ(columnType(t.tx(), QStringLiteral("S_X"), QStringLiteral("C")), QStringLiteral("NUMERIC(15,2)"));
    EXPECT_EQ(columnType(t.tx(), QStringLiteral("S_X"), QStringLiteral("D")), QStringLiteral("DOUBLE PRECISION"));
    EXPECT_EQ(columnType(t.tx(), QStringLiteral("S_X"), QStringLiteral("Q")), QString());
}
