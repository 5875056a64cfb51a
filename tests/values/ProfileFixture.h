/*
 * Test fixture that gives each test a new database from Cria_Banco, with two CADMUN municipalities
 * committed and the dialog log emptied. stored() reads the S_CTR profile columns through a second
 * connection, so a test sees only what the code under test committed.
 */
#pragma once
// A new database (first-generation schema, control record of the current month) with a few
// municipalities.
#include "schema/core/CreateDatabase.h"
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <QDate>
#include <gtest/gtest.h>

namespace pqx::test
{

class ProfileDb : public ::testing::Test
{
protected:
    TestDb t;
    void SetUp() override
    {
        AppContext ctx = t.ctx();
        Cria_Banco(ctx, QDate(2026, 3, 10));
        // The two rows sit in different federal units, 35 and 31, which later tests use to check
        // the unit rules.
        for (const auto &[uf, mun, nome] :
             {std::tuple{"35", "5030", "SAO PAULO"}, std::tuple{"31", "0620", "BELO HORIZONTE"}})
            execSql(t.tx(), QStringLiteral("insert into CADMUN (CODUF, CODMUNIC, NOME) values (:A, :B, :C)"),
                    {QString::fromLatin1(uf), QString::fromLatin1(mun), QString::fromLatin1(nome)});
        t.tx().commit();
        // Cleared last so that entries raised while the database was built don't count against a
        // test.
        t.dialogs().clearEntries();
    }
    // The stored profile as another connection sees it (committed data only).
    QStringList stored()
    {
        auto other = t.secondConnection();
        Query q(other->tx(), QStringLiteral("select * from S_CTR"));
        QStringList rows;
        q.open();
        while (q.next())
            rows << QStringList{q.str(QStringLiteral("CTR_TIPO")),       q.str(QStringLiteral("CTR_CODUNI")),
                                q.str(QStringLiteral("CTR_NOME")),       q.str(QStringLiteral("CTR_MN")),
                                q.str(QStringLiteral("CTR_CNS_ONLINE")), q.str(QStringLiteral("CTR_DIR_CNS"))}
                        .join(QLatin1Char('|'));
        return rows;
    }
};

} // namespace pqx::test
