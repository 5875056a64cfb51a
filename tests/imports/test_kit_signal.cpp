// A stop signal that comes after the kit's tables were committed, while the values consistency
// runs: the tables stay, and the one ending says so and names what is left to run.
#include "tests/imports/ImportFixture.h"
#include "tests/imports/KitFiles.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

// The command's standard error on a terminal of the test's own, so that it draws its progress
// line: the line naming a pass is the moment the pass begins, without guessing at timing.
class Terminal
{
public:
    Terminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~Terminal()
    {
        closeSlave();
        if (m_master >= 0) ::close(m_master);
    }
    bool ok() const { return m_slave >= 0; }
    // Makes the terminal the standard error of p, which must not be started yet.
    void attach(QProcess &p)
    {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const int slave = m_slave;
        p.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    }
    // Once p started: only the child holds the terminal, so that its end reads as the end.
    void closeSlave()
    {
        if (m_slave >= 0) ::close(m_slave);
        m_slave = -1;
    }
    // Reads until `text` was written or the child left the terminal; true when it was written.
    bool waitFor(const QByteArray &text)
    {
        while (!m_text.contains(text))
            if (!readSome()) return false;
        return true;
    }
    // Everything the child wrote, once it closed the terminal.
    QString rest()
    {
        while (readSome()) {
        }
        return QString::fromUtf8(m_text);
    }

private:
    bool readSome()
    {
        pollfd f{m_master, POLLIN, 0};
        if (::poll(&f, 1, 120000) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) return false; // EIO: no process holds the terminal any more
        m_text.append(buf, n);
        return true;
    }
    int m_master = -1, m_slave = -1;
    QByteArray m_text;
};

} // namespace

TEST_F(ImportTest, SignalDuringTheValuesConsistencyKeepsTheTablesAndSaysWhatIsLeft)
{
    const QString cmp = QStringLiteral("202603");
    exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = ?"), {cmp});
    exec(QStringLiteral("DELETE FROM S_VPA"));
    // Enough procedures that the consistency's commit comes long after the signal.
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

    Terminal terminal;
    ASSERT_TRUE(terminal.ok());
    QProcess p;
    terminal.attach(p);
    p.start(binDir() + QStringLiteral("/pqxzel-cli"),
            {QStringLiteral("--db"), dbDir.path(), QStringLiteral("--user"), QStringLiteral("mestre"),
             QStringLiteral("--password"), QStringLiteral("m"), QStringLiteral("import-kit"), dir()});
    ASSERT_TRUE(p.waitForStarted());
    terminal.closeSlave();
    // Drawn after the kit's tables were committed, before the consistency's own commit.
    const bool consistindo = terminal.waitFor("Consistindo PROCED x VPA");
    if (consistindo) ::kill(pid_t(p.processId()), SIGINT);
    const QString err = terminal.rest();
    ASSERT_TRUE(consistindo) << "the consistency never started: " << err.toStdString();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("nada foi importado"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Tabelas nacionais gravadas, mas a consistência de valores não foi feita")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Para concluir, execute pqxzel-cli consist-values e pqxzel-cli "
                                            "apply-values")))
        << err.toStdString();
    EXPECT_EQ(count(QStringLiteral("S_PROCED"), QStringLiteral("PA_CMP = ?"), {cmp}), 60000);
    EXPECT_EQ(count(QStringLiteral("S_VPA")), 0) << "nothing of the consistency may stay";
    // Its log says that nothing of it was written. What it lists before that depends on how far
    // the pass read before the signal stopped it, which the test leaves to the child.
    QFile log(programDir.path() + QStringLiteral("/PROCEDxVPA.TXT"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("CONSISTENCIA CANCELADA"))) << text.left(2000).toStdString();
}
