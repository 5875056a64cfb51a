/*
 * Fixture for the access tests. SetUp builds a fresh database through Cria_Banco on the TestDb's
 * context, then clears the recorded dialog entries. The helpers talk to the tables directly: senha
 * reads a user's stored password, acesso lists a user's grants as sorted MODULO/ROTINA/FUNCAO
 * strings, and addPlainUser writes a password as given, without hashing, and commits it.
 */
#pragma once
// A new database as the "Novo" button makes it: first-generation schema with the seed rows
// (MESTRE / "M" with every grant, the APLICAC catalogue).
#include "schema/core/CreateDatabase.h"
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <gtest/gtest.h>

namespace pqx::test
{

class AccessDb : public ::testing::Test
{
protected:
    TestDb t;
    void SetUp() override
    {
        AppContext ctx = t.ctx();
        Cria_Banco(ctx);
        // Clearing after creation means the dialog checks in a test see only what that test itself
        // triggered.
        t.dialogs().clearEntries();
    }
    QString senha(const QString &user)
    {
        Query q(t.tx(), QStringLiteral("select senha from sysuaf where username = :U"));
        q.bind(QStringLiteral("U"), user);
        // A missing user yields a marker text rather than an empty string, so a missing row and an
        // empty password stay distinguishable in assertions.
        return q.first() ? q.str(QStringLiteral("SENHA")) : QStringLiteral("<sem usuário>");
    }
    void addPlainUser(const QString &user, const QString &password)
    {
        execSql(t.tx(), QStringLiteral("insert into sysuaf (username, senha) values (:U, :S)"), {user, password});
        // Committed so the new row is visible to checkLogin and to other connections and
        // processes.
        t.tx().commit();
    }
    QStringList acesso(const QString &user)
    {
        QStringList rows;
        Query q(t.tx(), QStringLiteral("select * from acesso where username = :U order by modulo, rotina, funcao"));
        q.bind(QStringLiteral("U"), user);
        q.open();
        while (q.next())
            rows << q.rawStr(QStringLiteral("MODULO")).trimmed() + QLatin1Char('/') +
                        q.rawStr(QStringLiteral("ROTINA")).trimmed() + QLatin1Char('/') +
                        q.rawStr(QStringLiteral("FUNCAO")).trimmed();
        return rows;
    }
};

} // namespace pqx::test
