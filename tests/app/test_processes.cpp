// The program and the command line on one database at once, and stopped by a real signal while
// they hold an attachment.
#include "db/core/Query.h"
#include "exchange/core/ArquivoPqx.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

const QStringList kLogin{"--user", "MESTRE", "--password", "M"};

// One upgraded database for the suite; every test works on a copy.
class Processes : public ::testing::Test
{
protected:
    static inline QTemporaryDir *s_base = nullptr;
    QTemporaryDir dir;

    static QString cli() { return binDir() + "/pqxzel-cli"; }
    static int runCli(const QString &folder, const QStringList &args, QString *err = nullptr)
    {
        QProcess p;
        p.start(cli(), QStringList{"--db", folder} + args);
        p.waitForFinished(180000);
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    static void SetUpTestSuite()
    {
        s_base = new QTemporaryDir;
        qputenv("PQXZEL_INI", QFile::encodeName(s_base->path() + "/PQXZEL.ini"));
        // The upgrade reads the update files from a copy, never from the build's own folder.
        const QString upd = s_base->path() + "/upd";
        QDir().mkpath(upd);
        const QDir bin(binDir());
        for (const QString &f : bin.entryList({QStringLiteral("temp000*")}, QDir::Files))
            QFile::copy(bin.filePath(f), upd + QLatin1Char('/') + f);
        qputenv("PQXZEL_UPDATE_DIR", QFile::encodeName(upd));
        QString err;
        ASSERT_EQ(runCli(s_base->path(), {"create"}, &err), 0) << err.toStdString();
        ASSERT_EQ(runCli(s_base->path(), kLogin + QStringList{"--yes", "upgrade"}, &err), 0) << err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_base;
        s_base = nullptr;
        qunsetenv("PQXZEL_INI");
        qunsetenv("PQXZEL_UPDATE_DIR");
    }
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(DataModule::databaseName(s_base->path()), DataModule::databaseName(dir.path())));
        QFile::setPermissions(DataModule::databaseName(dir.path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("PQXZEL_INI", QFile::encodeName(dir.path() + "/PQXZEL.ini"));
        QFile ini(dir.path() + "/PQXZEL.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[IB]\nBANCO=%1\n").arg(dir.path()).toUtf8());
    }
    std::unique_ptr<DataModule> connect()
    {
        auto dm = std::make_unique<DataModule>(credentials());
        dm->Define_Pasta_Banco(dir.path());
        if (!dm->Conecta_Banco()) ADD_FAILURE() << dm->lastError().toStdString();
        return dm;
    }
    // Waits until another attachment runs a statement starting with sqlStart (empty: any
    // attachment besides ours).
    static bool waitForOther(Transaction &tr, const QString &sqlStart, int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString sql =
                sqlStart.isEmpty() ? QStringLiteral("select count(*) N from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                                    "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0")
                                   : QStringLiteral("select count(*) N from MON$STATEMENTS where MON$ATTACHMENT_ID <> "
                                                    "CURRENT_CONNECTION and MON$SQL_TEXT starting with :S");
            Query q(tr, sql);
            if (!sqlStart.isEmpty()) q.bind(QStringLiteral("S"), sqlStart);
            const bool found = q.first() && q.integer(QStringLiteral("N")) > 0;
            q.close();
            tr.commit(); // the monitoring tables are a snapshot per transaction
            if (found) return true;
            QThread::msleep(50);
        }
        return false;
    }
};

TEST_F(Processes, CommandLineWorksWhileAnotherProcessHoldsTheDatabase)
{
    auto dm = connect();
    Query q(dm->tx(), QStringLiteral("select CTR_TAB from S_CTR"));
    ASSERT_TRUE(q.first()); // an open transaction in this process
    QString err;
    QProcess info;
    info.start(cli(), QStringList{"--db", dir.path()} + kLogin + QStringList{"info"});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(info.readAllStandardOutput().contains("Estado_Sistema: 5.01.D"));
}

TEST_F(Processes, SignalStopsTheCommandLineAtTheNextRecordAndRollsBack)
{
    for (const int sig : {SIGINT, SIGTERM}) {
        auto dm = connect();
        Transaction &tr = dm->tx();
        execSql(tr, QStringLiteral("delete from S_IPU"));
        // Many single procedures whose stored increment goes away: the pass writes them one by one
        // and runs for seconds.
        execSql(tr,
                QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O, "
                               "IPU_PC_INCR, IPU_STATUS) with recursive N (I) as (select 0 from RDB$DATABASE union all "
                               "select I + 1 from N where I < 999) select (select CTR_MVM from S_CTR), '1234567', "
                               "'03' || lpad(A.I * 1000 + B.I + 1, 7, '0'), '2', 1, 10, 5, '0' from N A cross join "
                               "N B where A.I < 60"));
        tr.commit();

        QProcess p;
        p.start(cli(), QStringList{"--db", dir.path()} + kLogin + QStringList{"apply-increments"});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitForOther(tr, QStringLiteral("update S_IPU set IPU_PC_INCR"))) << "the pass never started";
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(60000)) << "still running after the signal";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 128 + sig);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QString::fromUtf8("Operação cancelada")));
        Query left(tr, QStringLiteral("select count(*) N from S_IPU where IPU_TT_O is not null"));
        ASSERT_TRUE(left.first());
        EXPECT_EQ(left.integer(QStringLiteral("N")), 0) << "nothing of the pass may stay";
        left.close();
        tr.commit();
    }
}

QVariant valor(Transaction &tr, const QString &sql)
{
    Query q(tr, sql);
    const QVariant v = q.first() ? q.value(0) : QVariant();
    q.close();
    return v;
}

// Some 30 MB the backup tool takes a second or so to copy.
void fill(Transaction &tr)
{
    execSql(tr, QStringLiteral("create table FILLER (S varchar(300))"));
    tr.commit();
    execSql(tr, QStringLiteral("insert into FILLER select uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()) || "
                               "uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()) || "
                               "uuid_to_char(gen_uuid()) from (with recursive N (I) as (select 0 from RDB$DATABASE "
                               "union all select I + 1 from N where I < 499) select A.I from N A cross join N B where "
                               "B.I < 200)"));
    tr.commit();
}

// Starts pqxzel-cli and sends sig once its standard output holds marker. False when the marker
// never came.
bool signalWhen(QProcess &p, const QStringList &args, const QByteArray &marker, int sig, QByteArray &out)
{
    p.start(binDir() + "/pqxzel-cli", args);
    if (!p.waitForStarted()) return false;
    QElapsedTimer t;
    t.start();
    while (!out.contains(marker) && t.elapsed() < 120000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    if (!out.contains(marker)) return false;
    ::kill(pid_t(p.processId()), sig);
    return true;
}

// The lines of standard error that end a command (a message, not the service's output).
int endings(const QString &err)
{
    int n = 0;
    for (const QString &l : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        n += l.contains(QStringLiteral("conclu"), Qt::CaseInsensitive) || l.contains(QStringLiteral("cancelad"));
    return n;
}

// A signal during a backup or a restore ends the command within seconds with one ending that says
// what happened, releases the engine (another process opens the database at once), and never
// leaves half a backup under the chosen name.
TEST_F(Processes, SignalDuringBackupOrRestoreEndsOnceAndReleasesTheEngine)
{
    {
        auto dm = connect();
        fill(dm->tx());
    }
    const QString file = dir.filePath("copia.gdk");
    for (const int sig : {SIGINT, SIGTERM}) {
        QFile::remove(file);
        QProcess p;
        QByteArray out;
        ASSERT_TRUE(
            signalWhen(p, QStringList{"--db", dir.path()} + kLogin + QStringList{"backup", file}, "gbak:", sig, out));
        ASSERT_TRUE(p.waitForFinished(15000)) << "still running after the signal";
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(endings(err), 1) << err.toStdString();
        if (p.exitCode() == 0) { // the backup had ended before the signal came
            EXPECT_TRUE(err.contains(QString::fromUtf8("Backup concluído com sucesso!"))) << err.toStdString();
            EXPECT_TRUE(QFile::exists(file));
        } else {
            EXPECT_EQ(p.exitCode(), 128 + sig);
            EXPECT_TRUE(err.contains(QString::fromUtf8("Backup cancelado: o arquivo ") + file +
                                     QString::fromUtf8(" não foi gravado.")))
                << err.toStdString();
            EXPECT_FALSE(QFile::exists(file));
        }
        EXPECT_FALSE(QFile::exists(file + ".parcial"));
        QString infoErr;
        EXPECT_EQ(runCli(dir.path(), kLogin + QStringList{"info"}, &infoErr), 0) << infoErr.toStdString();
    }

    QString err;
    ASSERT_EQ(runCli(dir.path(), kLogin + QStringList{"backup", file}, &err), 0) << err.toStdString();
    for (const int sig : {SIGINT, SIGTERM}) {
        QProcess p;
        QByteArray out;
        ASSERT_TRUE(signalWhen(p, QStringList{"--db", dir.path()} + kLogin + QStringList{"restore", file},
                               "Restaurando o banco de dados", sig, out));
        ASSERT_TRUE(p.waitForFinished(30000)) << "still running after the signal";
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(endings(err), 1) << err.toStdString();
        if (p.exitCode() == 0)
            EXPECT_TRUE(err.contains(QString::fromUtf8("Restauração Concluída com Sucesso"))) << err.toStdString();
        else
            EXPECT_EQ(p.exitCode(), 128 + sig) << err.toStdString();
        QString infoErr;
        EXPECT_EQ(runCli(dir.path(), kLogin + QStringList{"info"}, &infoErr), 0) << infoErr.toStdString();
    }
}

// A signal during the passes after an import's commit: the rows stay, the passes roll back, and
// the one ending says what was imported, what is left and how to finish it; no lock message.
TEST_F(Processes, SignalDuringThePassesAfterAnImportSaysWhatIsLeft)
{
    auto dm = connect();
    Transaction &tr = dm->tx();
    const QString cmp = valor(tr, QStringLiteral("select CTR_MVM from S_CTR")).toString().trimmed();
    execSql(tr, QStringLiteral("delete from S_IPU"));
    execSql(tr,
            QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL, PA_DC, PA_CPX, PA_CTF) values "
                           "(:C, '0301010', '1', 1, 'CONSULTA', 'AB', 'PAB')"),
            {cmp});
    // Items whose stored increment goes away: the increments pass writes them one by one for seconds.
    execSql(tr,
            QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O, "
                           "IPU_PC_INCR, IPU_STATUS) with recursive N (I) as (select 0 from RDB$DATABASE union all "
                           "select I + 1 from N where I < 999) select :C, '1234567', "
                           "'03' || lpad(A.I * 1000 + B.I + 1, 7, '0'), '2', 1, 10, 5, '0' from N A cross join "
                           "N B where A.I < 60"),
            {cmp});
    tr.commit();
    // An item of the same establishment and another financing type: the passes, which reach the
    // imported establishment only, have its many items to go through.
    ItemPqx it;
    it.cmp = cmp;
    it.uid = QStringLiteral("1234567");
    it.pa = QStringLiteral("0301010");
    it.tpfin = QStringLiteral("1");
    it.napu = QStringLiteral("4");
    it.quantidade = 2;
    it.valorUnitario = Money::fromCents(100);
    it.valorOrcado = Money::fromCents(200);
    QFile f(dir.filePath("um.PQX"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Linha_PQX(it).toLatin1() + "\r\n");
    f.close();

    QProcess p;
    p.start(cli(), QStringList{"--db", dir.path()} + kLogin +
                       QStringList{"import-pqx", f.fileName(), "--todos", "--financ", "PAB"});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitForOther(tr, QStringLiteral("update S_IPU set IPU_PC_INCR"))) << "the passes never started";
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000)) << "still running after the signal";
    EXPECT_EQ(p.exitCode(), 130);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8("1 linhas importadas, mas não foram aplicados os incrementos na "
                                               "programação. Para concluir, execute pqxzel-cli apply-increments.")))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QString::fromUtf8("sucesso"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QString::fromUtf8("outro usuário"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QString::fromUtf8("Operação cancelada"))) << err.toStdString();
    EXPECT_EQ(valor(tr, QStringLiteral("select count(*) from S_IPU where IPU_TPFIN = '1'")).toInt(), 1);
    EXPECT_EQ(valor(tr, QStringLiteral("select count(*) from S_IPU where IPU_PC_INCR = 5")).toInt(), 60000)
        << "nothing of the cancelled pass may stay";
    tr.commit();
}

TEST_F(Processes, SignalClosesTheProgramAsItsCloseBoxDoes)
{
    auto dm = connect();
    for (const int sig : {SIGTERM, SIGINT}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(binDir() + "/pqxzel");
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitForOther(dm->tx(), QString())) << "the program never opened the database";
        QThread::msleep(500); // at the login
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(30000)) << "still running after the signal";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 128 + sig) << p.readAllStandardError().toStdString();
        EXPECT_FALSE(waitForOther(dm->tx(), QString(), 200)) << "the program left its attachment behind";
    }
}

// n thousand single procedures of one establishment in the working competence.
void muitosItens(Transaction &tr, const QString &cmp, int milhares)
{
    execSql(tr, QStringLiteral("delete from S_IPU"));
    execSql(tr,
            QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, "
                           "IPU_VL_O, IPU_PC_INCR, IPU_STATUS) with recursive N (I) as (select 0 from RDB$DATABASE "
                           "union all select I + 1 from N where I < 999) select :C, '1234567', "
                           "'03' || lpad(A.I * 1000 + B.I + 1, 7, '0'), '2', '4', 1, 10, 10, 5, '0' from N A "
                           "cross join N B where A.I < %1")
                .arg(milhares),
            {cmp});
    tr.commit();
}

// The rollover copies the programming in one statement that runs for seconds in the engine: the
// signal used to wait for its end. It stops it, and the competence stays as it was.
TEST_F(Processes, SignalStopsARolloverInTheMiddleOfItsCopy)
{
    auto dm = connect();
    Transaction &tr = dm->tx();
    const QString cmp = valor(tr, QStringLiteral("select CTR_MVM from S_CTR")).toString().trimmed();
    muitosItens(tr, cmp, 300);
    for (const int sig : {SIGINT, SIGTERM}) {
        QProcess p;
        p.start(cli(), QStringList{"--db", dir.path()} + kLogin + QStringList{"rollover", "209901"});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitForOther(tr, QStringLiteral("insert into S_IPU"))) << "the copy never started";
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(60000)) << "still running after the signal";
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 128 + sig) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8("Operação cancelada"))) << err.toStdString();
        EXPECT_EQ(valor(tr, QStringLiteral("select CTR_MVM from S_CTR")).toString().trimmed(), cmp);
        EXPECT_EQ(valor(tr, QStringLiteral("select count(*) from S_IPU where IPU_CMP = '209901'")).toInt(), 0);
        tr.commit();
    }
}

// The mirror's PDF painted on after the signal and ended with 0 and the file written. It stops
// at the next page and leaves no file, not even its temporary one.
TEST_F(Processes, SignalStopsTheMirrorPdfWhilePainting)
{
    QString cmp;
    {
        auto dm = connect();
        cmp = valor(dm->tx(), QStringLiteral("select CTR_MVM from S_CTR")).toString().trimmed();
        muitosItens(dm->tx(), cmp, 30);
    }
    const QString saida = dir.filePath("saida");
    QDir().mkpath(saida);
    const QString pdf = saida + "/espelho.pdf";
    QProcess p;
    p.start(cli(), QStringList{"--db", dir.path()} + kLogin +
                       QStringList{"report", "mirror", "--cmp", cmp, "--estab", "1234567", "--pdf", pdf});
    ASSERT_TRUE(p.waitForStarted());
    // The painting has begun when the writer's temporary file is there.
    QElapsedTimer t;
    t.start();
    while (QDir(saida).entryList(QDir::Files | QDir::Hidden).isEmpty() && p.state() == QProcess::Running &&
           t.elapsed() < 120000)
        QThread::msleep(20);
    ASSERT_EQ(p.state(), QProcess::Running) << "the mirror ended before it could be stopped";
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(60000)) << "still running after the signal";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8("Operação cancelada"))) << err.toStdString();
    EXPECT_EQ(QDir(saida).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A process stopped (SIGSTOP) while it holds the database kept every other command waiting at
// its attach, silent and deaf to SIGTERM. The wait is said, ends at its limit with a refusal,
// and a signal ends it at once.
TEST_F(Processes, AStoppedHolderMakesOthersWaitABoundedTime)
{
    auto dm = connect();
    const QString cmp = valor(dm->tx(), QStringLiteral("select CTR_MVM from S_CTR")).toString().trimmed();
    muitosItens(dm->tx(), cmp, 100);
    // A rollover in the middle of its copy holds the control record it has just changed.
    QProcess holder;
    holder.start(cli(), QStringList{"--db", dir.path()} + kLogin + QStringList{"rollover", "209901"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitForOther(dm->tx(), QStringLiteral("insert into S_IPU"))) << "the holder never wrote";
    dm.reset(); // this process stays out of the way while the holder is stopped
    ::kill(pid_t(holder.processId()), SIGSTOP);

    const auto inicia = [&](QProcess &p, const char *espera) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PQXZEL_DB_WAIT", espera);
        p.setProcessEnvironment(env);
        p.start(cli(), QStringList{"--db", dir.path()} + kLogin + QStringList{"info"});
        return p.waitForStarted();
    };
    QProcess info;
    ASSERT_TRUE(inicia(info, "2"));
    const bool terminou = info.waitForFinished(60000);
    const QString err = QString::fromUtf8(info.readAllStandardError());
    if (terminou) {
        EXPECT_EQ(info.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8("Aguardando o banco de dados, em uso por outro processo")))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8("o banco está em uso por outro processo que não responde")))
            << err.toStdString();
    } else {
        ADD_FAILURE() << "still waiting past its limit";
        info.kill();
    }

    QProcess outro;
    ASSERT_TRUE(inicia(outro, "600"));
    QByteArray saida;
    QElapsedTimer t;
    t.start();
    while (!saida.contains("Aguardando") && outro.state() == QProcess::Running && t.elapsed() < 60000) {
        outro.waitForReadyRead(100);
        saida += outro.readAllStandardError();
    }
    EXPECT_TRUE(saida.contains("Aguardando")) << saida.toStdString();
    ::kill(pid_t(outro.processId()), SIGTERM);
    EXPECT_TRUE(outro.waitForFinished(30000)) << "a signal did not end the wait";
    EXPECT_EQ(outro.exitCode(), 128 + SIGTERM);
    if (outro.state() != QProcess::NotRunning) outro.kill();

    ::kill(pid_t(holder.processId()), SIGCONT);
    ::kill(pid_t(holder.processId()), SIGTERM);
    ASSERT_TRUE(holder.waitForFinished(60000));
    QString infoErr;
    EXPECT_EQ(runCli(dir.path(), kLogin + QStringList{"info"}, &infoErr), 0) << infoErr.toStdString();
}

} // namespace
