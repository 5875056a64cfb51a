#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

using namespace pqx;

namespace
{

class UnitOfWorkTest : public ::testing::Test
{
protected:
    test::TestDb t;
    void SetUp() override
    {
        execSql(t.tx(), QStringLiteral("create table T (C CHAR(7) NOT NULL)"));
        t.tx().commit();
    }
    int rows()
    {
        Transaction other(t.dm().db());
        Query q(other, QStringLiteral("select count(*) from T"));
        q.first();
        return int(q.integer(QStringLiteral("COUNT")));
    }
};

} // namespace

TEST_F(UnitOfWorkTest, KeepsOnlyWhatIsCommitted)
{
    // An exception, an early return and a failed statement all leave nothing behind.
    EXPECT_THROW(
        {
            UnitOfWork uow(t.tx());
            execSql(uow.tx(), QStringLiteral("insert into T values ('A')"));
            throw std::runtime_error("stop");
        },
        std::runtime_error);
    EXPECT_FALSE(t.tx().active());
    [&] {
        UnitOfWork uow(t.tx());
        execSql(uow.tx(), QStringLiteral("insert into T values ('B')"));
    }();
    EXPECT_THROW(
        {
            UnitOfWork uow(t.tx());
            execSql(uow.tx(), QStringLiteral("insert into T values ('C')"));
            execSql(uow.tx(), QStringLiteral("insert into NOTABLE values ('D')"));
            uow.commit();
        },
        DbError);
    EXPECT_EQ(rows(), 0);

    {
        UnitOfWork uow(t.tx());
        execSql(uow.tx(), QStringLiteral("insert into T values ('E')"));
        uow.commit();
        // Work begun after the commit is the unit's too: not committed, not kept.
        execSql(uow.tx(), QStringLiteral("insert into T values ('F')"));
    }
    EXPECT_FALSE(t.tx().active());
    EXPECT_EQ(rows(), 1);
}

TEST_F(UnitOfWorkTest, CommitRetainingHandsTheOpenTransactionBack)
{
    // The editor deletes rows and goes on with the establishment open in the same transaction.
    {
        UnitOfWork uow(t.tx());
        execSql(uow.tx(), QStringLiteral("insert into T values ('A')"));
        uow.commitRetaining();
    }
    ASSERT_TRUE(t.tx().active());
    EXPECT_EQ(rows(), 1);
    // A part of a larger unit leaves its work to the caller, who keeps or drops it with its own.
    {
        UnitOfWork uow(t.tx());
        execSql(uow.tx(), QStringLiteral("insert into T values ('B')"));
        uow.handOver();
    }
    ASSERT_TRUE(t.tx().active());
    EXPECT_EQ(rows(), 1);
    t.tx().rollback();
    EXPECT_EQ(rows(), 1);
}

TEST_F(UnitOfWorkTest, FreshDropsWhatTheTransactionHeldBefore)
{
    execSql(t.tx(), QStringLiteral("insert into T values ('A')"));
    {
        UnitOfWork uow(t.tx(), UnitOfWork::Fresh);
        execSql(uow.tx(), QStringLiteral("insert into T values ('B')"));
        uow.commit();
    }
    Query q(t.tx(), QStringLiteral("select C from T"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.str(QStringLiteral("C")), QStringLiteral("B"));
    EXPECT_FALSE(q.next());
}
