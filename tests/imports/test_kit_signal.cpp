// A stop signal that comes after the kit's tables were committed, while the values consistency
// runs: the tables stay, and the one ending says so and names what is left to run.
#include "tests/imports/ImportFixture.h"
#include "tests/imports/KitFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

using namespace pqx;
using namespace pqx::test;

TEST_F(ImportTest, SignalDuringTheValuesConsistencyKeepsTheTablesAndSaysWhatIsLeft)
{
    const QString cmp = QStringLiteral("202603");
    exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = ?"), {cmp});
    exec(QStringLiteral("DELETE FROM S_VPA"));
    // Enough procedures that the consistency is still running when the signal comes.
    Kit kit(cmp);
    KitTable &proced = kit[QStringLiteral("S_PROCED.DBF")];
    proced.rows.clear();
    for (int i = 0; i < 60000; ++i)
        proced.rows.push_back({cmp, QStringLiteral("03%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("1"),
                               QStringLiteral("PROCEDIMENTO"), QStringLiteral("0001"), QStringLiteral("2"),
                               QStringLiteral("06"), QString(), QString(), QString(), QStringLiteral("I"),
                               QStringLiteral("N"), QString(), QStringLiteral("1,00"), QStringLiteral("10,50"),
                               QStringLiteral("01")});
    kit.write(dir());

    QProcess p;
    p.start(binDir() + QStringLiteral("/pqxzel-cli"),
            {QStringLiteral("--db"), dbDir.path(), QStringLiteral("--user"), QStringLiteral("mestre"),
             QStringLiteral("--password"), QStringLiteral("m"), QStringLiteral("import-kit"), dir()});
    ASSERT_TRUE(p.waitForStarted());
    // The consistency's query stays prepared while it runs.
    bool running = false;
    QElapsedTimer t;
    t.start();
    while (!running && t.elapsed() < 120000 && p.state() == QProcess::Running) {
        running = scalar(QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID <> "
                                        "CURRENT_CONNECTION and MON$SQL_TEXT starting with 'Select A.PA_CMP'")) !=
                  QStringLiteral("0");
        if (!running) QThread::msleep(20);
    }
    ASSERT_TRUE(running) << "the consistency never started: " << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("nada foi importado"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Tabelas nacionais gravadas, mas a consistência de valores não foi feita")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Para concluir, execute pqxzel-cli consist-values e pqxzel-cli "
                                            "apply-values")))
        << err.toStdString();
    EXPECT_EQ(count(QStringLiteral("S_PROCED"), QStringLiteral("PA_CMP = ?"), {cmp}), 60000);
    EXPECT_EQ(count(QStringLiteral("S_VPA")), 0) << "nothing of the consistency may stay";
    // Its log says what it found and that none of it was written.
    QFile log(programDir.path() + QStringLiteral("/PROCEDxVPA.TXT"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Inclusão na VPA: "))) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CONSISTENCIA CANCELADA")));
}
