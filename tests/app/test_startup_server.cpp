#include "StartupFixture.h"
#include "app/core/Startup.h"

using namespace pqx;
using namespace pqx::test;

// A direct open refused while a server answers: the second attempt reaches the database through
// "localhost:" and no dialog is needed. The direct road is closed with a client configuration of
// the test's own that lets the in-process engine open no file at all; it must be in place before
// the client library first reads its configuration, so the test skips when run after others in
// the same process.
TEST_F(Startup, LocalhostRoadWhenTheDirectOpenFails)
{
    const QString sys = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    const QString root = folder("fbroot");
    for (const char *entry : {"firebird.msg", "intl", "lib", "plugins", "plugins.conf", "UDF"})
        QFile::link(sys + "/" + entry, root + "/" + entry);
    {
        QFile conf(root + "/firebird.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(("DatabaseAccess = Restrict " + folder("nenhuma") + "\nRemoteServicePort = 3050\n").toUtf8());
    }
    qputenv("FIREBIRD", QFile::encodeName(root));

    const DbCredentials server = serverCredentials();

    const QString pasta = folder("compartilhada");
    ASSERT_TRUE(QFile::copy(templatePath(), pasta + "/PQXZEL.GDB"));
    QFile::setPermissions(pasta + "/PQXZEL.GDB", QFile::ReadOwner | QFile::WriteOwner);
    {
        DataModule probe(server);
        probe.Define_Pasta_Banco("localhost:" + pasta);
        if (!probe.Conecta_Banco()) GTEST_SKIP() << "no Firebird server answers: " << probe.lastError().toStdString();
        probe.Define_Pasta_Banco(pasta);
        if (probe.Conecta_Banco()) GTEST_SKIP() << "the direct open could not be closed in this process";
    }

    writeIni("[IB]\nBANCO=" + pasta + "\n");
    IniFile ini(iniPath());
    DataModule app(server);
    AppContext appCtx{app, dialogs, session};
    ASSERT_TRUE(Conexao_Inicial(appCtx, ini, templatePath()).conectado);
    EXPECT_EQ(app.db().name(), "localhost:" + pasta + "/PQXZEL.GDB");
    EXPECT_TRUE(app.db().isOpen());
    EXPECT_TRUE(dialogs.entries().isEmpty());
    app.Desconecta_Banco();
    qunsetenv("FIREBIRD");
}
