// The same backup and restore through a Firebird server ("localhost:"). Skipped when no server
// answers; scripts/firebird-test-server.sh start runs one.
#include "MaintFixture.h"
#include "base/Falha.h"
#include "db/core/Query.h"
#include "maintenance/core/BackupRestore.h"
#include "maintenance/gui/TFRM_BACKUP_RESTORE.h"
#include "session/core/CopiaSeguranca.h"
#include "tests/support/TestDb.h"
#include "ui/core/Progress.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

TEST(BackupRestoreServer, BackupChangeRestoreThroughTheServer)
{
    TestDb local;
    execSql(local.tx(), QStringLiteral("CREATE TABLE T_DADOS (ID INTEGER NOT NULL, NOME VARCHAR(20))"));
    local.tx().commit();
    execSql(local.tx(), QStringLiteral("INSERT INTO T_DADOS VALUES (1, 'ORIGINAL')"));
    local.tx().commit();
    ASSERT_TRUE(local.dm().Desconecta_Banco()); // the server needs the file to itself

    DataModule dm(serverCredentials());
    dm.Define_Pasta_Banco(QStringLiteral("localhost:") + local.folder());
    if (!dm.Conecta_Banco()) GTEST_SKIP() << "no Firebird server answers: " << dm.lastError().toStdString();
    ScriptedDialogs dialogs;
    Session session;
    AppContext ctx{dm, dialogs, session};
    auto nome = [&] { return scalar(dm.tx(), QStringLiteral("SELECT NOME FROM T_DADOS WHERE ID = 1")).toString(); };

    const QString file = local.folder() + QStringLiteral("/servidor.GDK");
    {
        TFRM_BACKUP_RESTORE w(ctx);
        dialogs.queueFile(file);
        w.findChild<QPushButton *>(QStringLiteral("BtnBackup"))->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Backup concluído com sucesso!"));
        EXPECT_EQ(w.resultado(), 1);
    }
    ASSERT_TRUE(QFile::exists(file));

    execSql(dm.tx(), QStringLiteral("UPDATE T_DADOS SET NOME = 'MUDADO'"));
    dm.tx().commit();

    // A file that is not a backup: the error, the connection back, the data untouched.
    const QString bad = local.folder() + QStringLiteral("/ruim.GDK");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nada");
    }
    dialogs.clearEntries();
    {
        TFRM_BACKUP_RESTORE w(ctx);
        dialogs.queueFile(bad);
        dialogs.queueAnswer(true);
        w.findChild<QPushButton *>(QStringLiteral("BtnRestaurar"))->click();
        ASSERT_EQ(dialogs.entries().size(), 2); // the question, then the error
        EXPECT_EQ(dialogs.entries().last().kind, MsgKind::Error);
        EXPECT_TRUE(dm.db().isOpen());
        EXPECT_EQ(nome(), QStringLiteral("MUDADO"));
    }

    // Another installation still attached: the server refuses to replace the file.
    {
        DataModule other(serverCredentials());
        other.Define_Pasta_Banco(QStringLiteral("localhost:") + local.folder());
        ASSERT_TRUE(other.Conecta_Banco());
        dialogs.clearEntries();
        TFRM_BACKUP_RESTORE w(ctx);
        dialogs.queueFile(file);
        dialogs.queueAnswer(true);
        w.findChild<QPushButton *>(QStringLiteral("BtnRestaurar"))->click();
        ASSERT_EQ(dialogs.entries().size(), 2);
        EXPECT_EQ(dialogs.entries().last().kind, MsgKind::Error);
        EXPECT_TRUE(dm.db().isOpen());
        EXPECT_EQ(nome(), QStringLiteral("MUDADO"));
    }

    dialogs.clearEntries();
    TFRM_BACKUP_RESTORE w(ctx);
    dialogs.queueFile(file);
    dialogs.queueAnswer(true);
    w.findChild<QPushButton *>(QStringLiteral("BtnRestaurar"))->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Restauração Concluída com Sucesso"));
    ASSERT_TRUE(dm.db().isOpen());
    EXPECT_EQ(dm.db().name(), QStringLiteral("localhost:") + local.dbFile());
    EXPECT_EQ(nome(), QStringLiteral("ORIGINAL"));
}

// A server on this machine copies under its own backup lock; one named as another machine (this
// machine's name stands for one here) keeps its file out of reach: the copy is refused, saying
// how to go on, and the database is left as it was.
TEST(BackupRestoreServer, SafetyCopyOnlyWhereTheFileIsReachable)
{
    TestDb local;
    execSql(local.tx(), QStringLiteral("CREATE TABLE T_DADOS (ID INTEGER NOT NULL)"));
    local.tx().commit();
    ASSERT_TRUE(local.dm().Desconecta_Banco());
    const QString pasta = local.folder() + QStringLiteral("/copias");
    for (const QString &host : {QStringLiteral("localhost"), QSysInfo::machineHostName()}) {
        SCOPED_TRACE(host.toStdString());
        DataModule dm(serverCredentials());
        dm.Define_Pasta_Banco(host + QLatin1Char(':') + local.folder());
        if (!dm.Conecta_Banco()) GTEST_SKIP() << "no Firebird server answers: " << dm.lastError().toStdString();
        ScriptedDialogs dialogs;
        Session session;
        AppContext ctx{dm, dialogs, session};
        NullProgress p;
        const QString estado = QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE");
        if (host == QLatin1String("localhost")) {
            const auto c = Faz_Copia_Seguranca(ctx, OperacaoCopia::Correcao, p);
            ASSERT_TRUE(c.has_value());
            EXPECT_EQ(Lista_Copias_Seguranca(dm.db().name()).size(), 1);
            EXPECT_EQ(scalar(dm.tx(), estado).toInt(), 0);
            continue;
        }
        try {
            Faz_Copia_Seguranca(ctx, OperacaoCopia::Correcao, p);
            ADD_FAILURE() << "a copy of a file out of reach";
        } catch (const Falha &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("fora do alcance deste computador")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Nada foi alterado"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("BACKUP/RESTAURAÇÃO DA BASE")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("--sem-copia")));
        }
        EXPECT_EQ(scalar(dm.tx(), estado).toInt(), 0);
        EXPECT_EQ(QDir(pasta).entryList({QStringLiteral("*.GDB")}, QDir::Files).size(), 1); // the first one only
        dm.tx().commit();
    }
}

} // namespace
