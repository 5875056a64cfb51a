// The bulk road on a server: taken only with a folder both sides reach and the server's consent.
// Skipped when no server answers.
#include "db/core/DataModule.h"
#include "db/core/ExternalLoad.h"
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx;

// On a server the road needs a folder both sides reach, and the server's consent, which only
// reading a file back tells.
TEST(BulkLoadServer, WithoutAFolderOrTheServersConsentTheRowsGoOneByOne)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/banco");
    QDir().mkpath(folder);
    QFile::copy(test::templatePath(), DataModule::databaseName(folder));
    QFile::setPermissions(DataModule::databaseName(folder), QFile::ReadOwner | QFile::WriteOwner);
    DataModule dm(test::serverCredentials());
    dm.Define_Pasta_Banco(QStringLiteral("localhost:") + folder);
    if (!dm.Conecta_Banco()) GTEST_SKIP() << "no Firebird server answers: " << dm.lastError().toStdString();

    qunsetenv("PQXZEL_CARGA_SERVIDOR");
    {
        ExternalLoad load(dm.tx().database());
        EXPECT_FALSE(load.active());
        EXPECT_EQ(load.road(),
                  QStringLiteral("Carga linha a linha: o servidor não tem pasta de carga (PQXZEL_CARGA_SERVIDOR)."));
    }
    const QString carga = dir.path() + QStringLiteral("/carga");
    QDir().mkpath(carga);
    qputenv("PQXZEL_CARGA_SERVIDOR", QFile::encodeName(carga));
    {
        // The private server keeps the default configuration, which allows no external file.
        ExternalLoad load(dm.tx().database());
        EXPECT_FALSE(load.active());
        EXPECT_TRUE(load.road().startsWith(QStringLiteral("Carga linha a linha: o banco recusou o arquivo externo (")))
            << load.road().toStdString();
    }
    qunsetenv("PQXZEL_CARGA_SERVIDOR");
    EXPECT_TRUE(QDir(carga).entryList(QDir::Files | QDir::Hidden).isEmpty());
    const QStringList left = [&] {
        QStringList l;
        Query q(dm.tx(), QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
                                        "STARTING WITH 'PQXZEL_CARGA_'"));
        q.open();
        while (q.next())
            l << q.str(0);
        return l;
    }();
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    dm.rollbackOpenWork();
}
