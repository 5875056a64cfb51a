// The command line's upgrade of a database with programming made before the unified table:
// "--kit" names the kit the move imports when it asks for the national tables, and the
// programming is then converted without a window.
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "tests/imports/ImportFixture.h"
#include "tests/imports/KitFiles.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

int cli(const QStringList &args, QString *out, QString *err)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PQXZEL_USER"));
    env.remove(QStringLiteral("PQXZEL_PASSWORD"));
    p.setProcessEnvironment(env);
    p.start(binDir() + QStringLiteral("/pqxzel-cli"), args);
    p.waitForFinished(300000);
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Values of the first row of a query on the database of a folder.
QStringList consulta(const QString &folder, const QString &sql)
{
    DataModule dm(credentials());
    dm.Define_Pasta_Banco(folder);
    if (!dm.Conecta_Banco()) return {dm.lastError()};
    QStringList r;
    Query q(dm.tx(), sql);
    if (q.first())
        for (int i = 0; i < q.fieldCount(); ++i)
            r << q.value(i).toString().trimmed();
    q.close();
    dm.tx().commit();
    return r;
}

} // namespace

// The import runs on the tables of 2.00 (S_PA without the columns later steps add, no S_PADET,
// S_PAREGR...): it fills what they have, and the steps after it add the rest.
TEST(UpgradeCommand, ImportsTheKitGivenAndConvertsTheProgramming)
{
    QTemporaryDir db, kit, config;
    qputenv("PQXZEL_INI", QFile::encodeName(config.path() + QStringLiteral("/PQXZEL.ini")));
    QString out, err;
    ASSERT_EQ(cli({QStringLiteral("--db"), db.path(), QStringLiteral("create")}, &out, &err), 0) << err.toStdString();
    {
        DataModule dm(credentials());
        dm.Define_Pasta_Banco(db.path());
        ASSERT_TRUE(dm.Conecta_Banco()) << dm.lastError().toStdString();
        execSql(dm.tx(), QStringLiteral("UPDATE S_CTR SET CTR_MVM = '200801'"));
        execSql(dm.tx(), QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN) VALUES ('200801', "
                                        "'1234567', '0101101', '1')"));
        dm.tx().commit();
    }
    Kit k(QStringLiteral("200801"));
    k[QStringLiteral("S_DEPARA.DBF")].rows.pop_back(); // one new code for the old one
    k.write(kit.path());

    const int rc = cli({QStringLiteral("--db"), db.path(), QStringLiteral("--user"), QStringLiteral("MESTRE"),
                        QStringLiteral("--password"), QStringLiteral("M"), QStringLiteral("--yes"),
                        QStringLiteral("upgrade"), QStringLiteral("--kit"), kit.path()},
                       &out, &err);
    ASSERT_EQ(rc, 0) << err.toStdString();

    // At the current table version, with the kit's procedures and the programming on their codes.
    QTemporaryDir atual;
    ASSERT_TRUE(QFile::copy(upgradedTemplate(), DataModule::databaseName(atual.path())));
    QFile::setPermissions(DataModule::databaseName(atual.path()), QFile::ReadOwner | QFile::WriteOwner);
    const QString versao = consulta(atual.path(), QStringLiteral("SELECT CTR_TAB FROM S_CTR")).value(0);
    EXPECT_TRUE(out.contains(QStringLiteral("Banco de dados atualizado da versão 1.00.A para a versão ") + versao +
                             QStringLiteral(".\n")))
        << out.toStdString();
    EXPECT_EQ(consulta(db.path(), QStringLiteral("SELECT CTR_TAB, (SELECT COUNT(*) FROM S_PA WHERE PA_CMP = "
                                                 "'200801') FROM S_CTR")),
              (QStringList{versao, QStringLiteral("2")}));
    // Columns the import found missing were added and filled by the steps after it.
    EXPECT_EQ(consulta(db.path(), QStringLiteral("SELECT PA_TOTAL, PA_CNRAC, PA_ELETIVA FROM S_PA WHERE PA_ID = "
                                                 "'030101001'")),
              (QStringList{QStringLiteral("1234.56"), QStringLiteral("N"), QStringLiteral("N")}));
    // The old code took its unified code and that procedure's value.
    EXPECT_EQ(consulta(db.path(), QStringLiteral("SELECT IPU_PA, IPU_VU_O FROM S_IPU")),
              (QStringList{QStringLiteral("030101001"), QStringLiteral("1234.56")}))
        << err.toStdString();
    qunsetenv("PQXZEL_INI");
}
