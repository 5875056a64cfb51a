// A new database in a folder of the Firebird server ("localhost:/folder"), as an office's set-up
// makes it: the server creates the file itself. Skipped when no server answers.
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx;

TEST(CliCreateServer, TheServerMakesTheDatabaseOnceAndItIsComplete)
{
    // Holds the probe folder, the office folder and the ini file, and deletes them when the test
    // ends.
    QTemporaryDir dir;
    const DbCredentials server = test::serverCredentials();
    {
        // The probe copies the template database into a throwaway folder and connects to it
        // through localhost, so the test is skipped unless a server answers; its scope closes that
        // connection before the command line runs.
        const QString probe = dir.path() + QStringLiteral("/sonda");
        QDir().mkpath(probe);
        QFile::copy(test::templatePath(), DataModule::databaseName(probe));
        // Gives the owner read and write on the copy, whatever permissions the template file had.
        QFile::setPermissions(DataModule::databaseName(probe), QFile::ReadOwner | QFile::WriteOwner);
        DataModule dm(server);
        dm.Define_Pasta_Banco(QStringLiteral("localhost:") + probe);
        if (!dm.Conecta_Banco()) GTEST_SKIP() << "no Firebird server answers: " << dm.lastError().toStdString();
    }
    const QString folder = dir.path() + QStringLiteral("/escritorio");
    QDir().mkpath(folder);
    // Credentials and a private ini reach the command-line child through the environment; they are
    // unset after both runs so later tests do not inherit them.
    qputenv("PQXZEL_DB_USER", server.user.toUtf8());
    qputenv("PQXZEL_DB_PASSWORD", server.password.toUtf8());
    qputenv("PQXZEL_INI", QFile::encodeName(dir.path() + QStringLiteral("/PQXZEL.ini")));
    const test::CliRun first = test::runCli(QStringLiteral("localhost:") + folder, {QStringLiteral("create")});
    // A second create in the same folder must fail with the "already exists" error and leave the
    // first database untouched.
    const test::CliRun again = test::runCli(QStringLiteral("localhost:") + folder, {QStringLiteral("create")});
    qunsetenv("PQXZEL_INI");
    qunsetenv("PQXZEL_DB_USER");
    qunsetenv("PQXZEL_DB_PASSWORD");

    EXPECT_EQ(first.rc, 0) << first.err.toStdString();
    EXPECT_TRUE(QFile::exists(DataModule::databaseName(folder)));
    EXPECT_NE(again.rc, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("Erro: Arquivo PQXZEL.GDB já existe!"))) << again.err.toStdString();

    DataModule dm(server);
    dm.Define_Pasta_Banco(QStringLiteral("localhost:") + folder);
    ASSERT_TRUE(dm.Conecta_Banco()) << dm.lastError().toStdString();
    // Connecting again and finding S_CTR shows the server built the schema, not just an empty
    // file.
    EXPECT_TRUE(tableExists(dm.tx(), QStringLiteral("S_CTR")));
    dm.rollbackOpenWork();
}
