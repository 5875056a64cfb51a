/*
 * Exercises database backup and restore both through the TFRM_BACKUP_RESTORE window and through
 * the core calls backupDatabase and restoreApplicationDatabase, against a throwaway database from
 * TestDb. The fixture seeds T_DADOS with one row holding 'ORIGINAL'. Tests take a backup, change
 * that row to 'MUDADO' with muda(), and then read nome() to tell whether the database now holds
 * the backup's data or was left as it was. File choices and yes/no answers are scripted through
 * db.dialogs() and queued before the click that asks for them. entries() records every message
 * shown, so tests clear it before each step they count. The last test, outside the fixture, checks
 * how serviceTarget splits a database name into host and path.
 */
#include "MaintFixture.h"
#include "base/OutputFile.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "maintenance/core/BackupRestore.h"
#include "maintenance/gui/TFRM_BACKUP_RESTORE.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

// Expected text of the warning the window shows before each backup, always as the first entry and
// of kind Warning; the restore tests see only the question and the outcome, never this text.
const QString kWarning = QStringLiteral(
    "Atenção : Esta mensagem NÃO É UM ERRO!, é apenas para avisa-lo que o Firebird pode apresentar,\n\rproblemas em "
    "unidades de rede e/ou unidade removivel.\n\rPor isto utilize uma pasta em C: e em caso de uma rede "
    "multi-usuario, utilize a maquina SERVIDOR.");

// Each test gets a fresh database, so a restore or a kill in one test cannot reach another.
class BackupRestore : public ::testing::Test
{
protected:
    // Declared before ctx on purpose: members are built in declaration order, so db exists when
    // ctx is taken from it.
    TestDb db;
    AppContext ctx = db.ctx();

    void SetUp() override
    {
        // The table is created and committed on its own, so the insert runs in a later transaction
        // against committed metadata.
        execSql(db.tx(), QStringLiteral("CREATE TABLE T_DADOS (ID INTEGER NOT NULL, NOME VARCHAR(20))"));
        db.tx().commit();
        execSql(db.tx(), QStringLiteral("INSERT INTO T_DADOS VALUES (1, 'ORIGINAL')"));
        db.tx().commit();
    }
    // Reads through the fixture's current transaction, so it sees that transaction's uncommitted
    // changes too, as the test on a pending update relies on.
    QString nome() { return scalar(db.tx(), QStringLiteral("SELECT NOME FROM T_DADOS WHERE ID = 1")).toString(); }
    // The ASSERT here returns only from muda(); the calling test goes on, but the fatal failure is
    // still recorded.
    void muda()
    {
        execSql(db.tx(), QStringLiteral("UPDATE T_DADOS SET NOME = 'MUDADO'"));
        db.tx().commit();
        ASSERT_EQ(nome(), QStringLiteral("MUDADO"));
    }
    // The backup lives in the test database's own folder, so it goes away with that folder.
    QString backupPath() const { return db.folder() + QStringLiteral("/copia.GDK"); }
    // findChild yields null when no child has that object name, so renaming a button in the window
    // makes the ->click() calls below crash rather than fail.
    template <typename T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
};

// One backup and two restores through the window: a restore refused at the question, then one that
// is accepted.
TEST_F(BackupRestore, BackupThenRestoreThroughTheWindowGivesTheDataBack)
{
    {
        // Scoped so the window is destroyed before the backup file is checked and the data
        // changed.
        TFRM_BACKUP_RESTORE w(ctx);
        // Queued before the click, because the click opens the file dialog at once and takes the
        // next queued file.
        db.dialogs().queueFile(backupPath());
        child<QPushButton>(w, "BtnBackup")->click();
        // 1 marks a finished backup; the cancelled-backup test expects 0 for the same call.
        EXPECT_EQ(w.resultado(), 1);
        // The button stays disabled after the backup, whether it finished or was cancelled.
        EXPECT_FALSE(child<QPushButton>(w, "BtnBackup")->isEnabled());
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_FALSE(child<QPlainTextEdit>(w, "Memo")->toPlainText().isEmpty());
        EXPECT_EQ(db.dialogs().texts(), QStringList({kWarning, QStringLiteral("Backup concluído com sucesso!")}));
        EXPECT_EQ(db.dialogs().entries().first().kind, MsgKind::Warning);
    }
    // The file must exist once the window is gone; the restores below depend on it.
    ASSERT_TRUE(QFile::exists(backupPath()));
    muda();
    // Cleared so the entry counts below start at zero.
    db.dialogs().clearEntries();

    // The restore asks before it replaces the database; "Não" leaves it as it is.
    TFRM_BACKUP_RESTORE w(ctx);
    db.dialogs().queueFile(backupPath());
    // A "no" answer, so this first restore must stop at the question.
    db.dialogs().queueAnswer(false);
    child<QPushButton>(w, "BtnRestaurar")->click();
    // Two entries: the question, then the cancel message.
    ASSERT_EQ(db.dialogs().entries().size(), 2);
    EXPECT_TRUE(db.dialogs().entries().first().isQuestion);
    EXPECT_TRUE(db.dialogs().entries().first().text.startsWith(QStringLiteral("A restauração substitui o banco")));
    // The question names the chosen file, so the user sees what will replace the database.
    EXPECT_TRUE(db.dialogs().entries().first().text.contains(QStringLiteral("copia.GDK")));
    EXPECT_EQ(db.dialogs().lastText(), QStringLiteral("Backup/restore cancelado!"));
    EXPECT_EQ(nome(), QStringLiteral("MUDADO"));

    // A second attempt in the same window, this time answered "yes".
    db.dialogs().clearEntries();
    db.dialogs().queueFile(backupPath());
    db.dialogs().queueAnswer(true);
    child<QPushButton>(w, "BtnRestaurar")->click();
    EXPECT_EQ(db.dialogs().lastText(), QStringLiteral("Restauração Concluída com Sucesso"));
    // Still only the question and the success message; no warning precedes a restore.
    EXPECT_EQ(db.dialogs().entries().size(), 2);
    // The restore closes the connection to swap the file, so it must be open again afterwards.
    ASSERT_TRUE(db.dm().db().isOpen());
    EXPECT_EQ(nome(), QStringLiteral("ORIGINAL"));
    // The restore is made with the page size the window asks for.
    EXPECT_EQ(scalar(db.tx(), QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 4096);
    // The memo shows the restore's output, which names the restored table.
    EXPECT_TRUE(child<QPlainTextEdit>(w, "Memo")->toPlainText().contains(QStringLiteral("T_DADOS")));
    saveShot(w, QStringLiteral("TFRM_BACKUP_RESTORE"));
    // No scratch copy is left beside the database.
    EXPECT_FALSE(QFile::exists(db.dbFile() + QStringLiteral(".restaura.tmp")));
}

// A backup whose file dialog is cancelled still counts as the window's one action and closes it.
TEST_F(BackupRestore, CancelledBackupDisablesTheButtonAndClosesTheWindow)
{
    TFRM_BACKUP_RESTORE w(ctx);
    // Shown first, so the isVisible check below proves the window closed itself.
    w.show();
    child<QPushButton>(w, "BtnBackup")->click(); // no file queued: the dialog is cancelled
    // 0, against the 1 a finished backup gives.
    EXPECT_EQ(w.resultado(), 0);
    EXPECT_FALSE(child<QPushButton>(w, "BtnBackup")->isEnabled());
    EXPECT_FALSE(w.isVisible());
    // The warning comes before the file dialog, so it is shown even though the backup never runs.
    EXPECT_EQ(db.dialogs().texts(), QStringList({kWarning, QStringLiteral("Backup/restore cancelado!")}));
}

// A restore cancelled at the file dialog must not close the connection.
TEST_F(BackupRestore, RestoreWithoutAFileNeverTouchesTheConnection)
{
    // An open transaction would be rolled back if the connection were closed for a restore.
    execSql(db.tx(), QStringLiteral("UPDATE T_DADOS SET NOME = 'PENDENTE'"));
    // Precondition: the update is still uncommitted when the restore is tried.
    ASSERT_TRUE(db.tx().active());
    TFRM_BACKUP_RESTORE w(ctx);
    // No file queued, so the file dialog is cancelled.
    child<QPushButton>(w, "BtnRestaurar")->click();
    // Only the cancel message: the question comes after a file is chosen, so it never appears
    // here.
    EXPECT_EQ(db.dialogs().texts(), QStringList({QStringLiteral("Backup/restore cancelado!")}));
    EXPECT_TRUE(db.tx().active());
    EXPECT_EQ(nome(), QStringLiteral("PENDENTE"));
    // The core refuses an empty name as well, before it closes anything.
    EXPECT_THROW(restoreApplicationDatabase(db.dm(), QString(), {}), DbError);
    // The transaction survives the core call's refusal as well.
    EXPECT_TRUE(db.tx().active());
}

// Each bad file is tried in a new window, with "yes" answered, so the restore reaches the point
// where it fails.
TEST_F(BackupRestore, BadBackupFilesShowTheErrorAndLeaveTheDatabaseAsItWas)
{
    // A good backup cut short, and a file that never was a backup.
    backupDatabase(db.dbFile(), backupPath(), db.dm().db().credentials(), {});
    QFile good(backupPath());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // Kept in memory so a shortened copy can be written under another name.
    const QByteArray bytes = good.readAll();
    good.close();
    const QString truncated = db.folder() + QStringLiteral("/cortado.GDK");
    const QString text = db.folder() + QStringLiteral("/texto.GDK");
    {
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Keeps the first two thirds, by integer arithmetic: a 3000-byte backup gives 2000 bytes,
        // a 1000-byte one gives 666.
        f.write(bytes.left(bytes.size() * 2 / 3));
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("isto nao e um backup\r\n");
    }
    // Three cases: a text file, a shortened backup, and a name with no file behind it.
    for (const QString &file : {text, truncated, db.folder() + QStringLiteral("/inexistente.GDK")}) {
        SCOPED_TRACE(file.toStdString());
        db.dialogs().clearEntries();
        TFRM_BACKUP_RESTORE w(ctx);
        db.dialogs().queueFile(file);
        db.dialogs().queueAnswer(true);
        child<QPushButton>(w, "BtnRestaurar")->click();
        // A failed restore must still reopen the connection, keep the data, and leave no scratch
        // file beside the database.
        ASSERT_EQ(db.dialogs().entries().size(), 2); // the question, then the error
        EXPECT_EQ(db.dialogs().entries().last().kind, MsgKind::Error);
        EXPECT_FALSE(db.dialogs().lastText().isEmpty());
        EXPECT_TRUE(db.dm().db().isOpen());
        EXPECT_EQ(nome(), QStringLiteral("ORIGINAL"));
        EXPECT_FALSE(QFile::exists(db.dbFile() + QStringLiteral(".restaura.tmp")));
    }
}

// A backup stopped midway left a partial file under the final name; the name now appears only
// when the service ended well.
TEST_F(BackupRestore, TheBackupFileAppearsOnlyWhenWhole)
{
    // Counts the progress lines and records whether the final file name was ever seen while the
    // backup was still reporting progress.
    int lines = 0;
    bool seenBeforeEnd = false;
    backupDatabase(db.dbFile(), backupPath(), db.dm().db().credentials(), [&](const QString &) {
        ++lines;
        seenBeforeEnd = seenBeforeEnd || QFile::exists(backupPath());
    });
    // At least one progress line is needed; with none, seenBeforeEnd would prove nothing.
    EXPECT_GT(lines, 0);
    EXPECT_FALSE(seenBeforeEnd);
    EXPECT_TRUE(QFile::exists(backupPath()));
    // Hidden files are listed too, so no leftover working file whose name contains "copia" may
    // remain beside the backup.
    EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("copia")),
              QStringList{QStringLiteral("copia.GDK")});
    // It holds what the database holds, the users' password hashes included.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(backupPath()).constData(), &st), 0);
    // 0600: read and write for the owner only, no group or other bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Never over the database itself.
    EXPECT_THROW(backupDatabase(db.dbFile(), db.dbFile(), db.dm().db().credentials(), {}), DbError);
    // The refused call must leave the data as it was.
    EXPECT_EQ(nome(), QStringLiteral("ORIGINAL"));
}

// A restore stopped midway (the program killed during its pass over the live file) left the
// database half restored, and it no longer opened. The backup is now restored beside it and
// swapped in whole.
TEST_F(BackupRestore, ARestoreStoppedMidwayLeavesAWholeDatabase)
{
    // 20000 rows make the restore long enough for the kill to land while it is still running.
    execSql(db.tx(), QStringLiteral("CREATE TABLE T_MAIS (ID INTEGER NOT NULL, TXT VARCHAR(60))"));
    db.tx().commit();
    {
        // Prepared once and bound again for each row.
        Query ins(db.tx(), QStringLiteral("INSERT INTO T_MAIS VALUES (:ID, 'LINHA DE TEXTO PARA OCUPAR ESPACO')"));
        for (int i = 0; i < 20000; ++i)
            ins.bind(QStringLiteral("ID"), i).exec();
    }
    db.tx().commit();
    // The backup holds T_MAIS and the 'ORIGINAL' row; muda() then changes only the live database.
    backupDatabase(db.dbFile(), backupPath(), db.dm().db().credentials(), {});
    muda();
    // The command-line program attaches to the file itself, so this connection is closed first.
    ASSERT_TRUE(db.dm().Desconecta_Banco());
    for (int k : {1, 4, 12}) { // output lines after the restore began
        SCOPED_TRACE(k);
        QProcess p;
        // Runs the restore as a separate process so it can be killed partway through.
        p.start(binDir() + QStringLiteral("/pqxzel-cli"),
                {QStringLiteral("--db"), db.folder(), QStringLiteral("--user"), QStringLiteral("mestre"),
                 QStringLiteral("--password"), QStringLiteral("m"), QStringLiteral("restore"), backupPath()});
        // -1 until the line announcing the restore is read; that line sets 0 and each later line
        // adds one, so for k = 4 the marker and then four more lines are read before the kill. The
        // loop also stops when no output arrives within 60 seconds.
        int seen = -1;
        while (seen < k && p.waitForReadyRead(60000))
            while (seen < k && p.canReadLine()) {
                const QByteArray l = p.readLine();
                if (seen >= 0)
                    ++seen;
                else if (l.contains("Restaurando o banco de dados"))
                    seen = 0;
            }
        // Waiting for the process to finish makes sure it has let go of the files before the
        // reconnect.
        p.kill();
        p.waitForFinished();
        ASSERT_TRUE(db.dm().Conecta_Banco()) << db.dm().lastError().toStdString();
        // What the killed restore was filling goes when the database is opened next.
        EXPECT_FALSE(QFile::exists(DataModule::restoreScratch(db.dbFile())));
        const QString n = nome(); // the old database, or the restored one when the kill came late
        EXPECT_TRUE(n == QStringLiteral("MUDADO") || n == QStringLiteral("ORIGINAL")) << n.toStdString();
        // The table is whole in both outcomes, never partly restored.
        EXPECT_EQ(scalar(db.tx(), QStringLiteral("SELECT COUNT(*) FROM T_MAIS")).toInt(), 20000);
        // Committed and disconnected, because the next pass needs the file to itself.
        db.tx().commit();
        ASSERT_TRUE(db.dm().Desconecta_Banco());
    }
    // The last pass ended disconnected, so the fixture's connection is opened once more.
    ASSERT_TRUE(db.dm().Conecta_Banco());
}

// Swapping the file under another attachment would leave it writing to a file nobody reads.
TEST_F(BackupRestore, RestoreWaitsForTheOtherConnectionsToClose)
{
    backupDatabase(db.dbFile(), backupPath(), db.dm().db().credentials(), {});
    muda();
    {
        // The second attachment lives only in this block; the restore after the block runs without
        // it.
        auto other = db.secondConnection();
        try {
            restoreApplicationDatabase(db.dm(), backupPath(), {});
            // Reached only if the restore did not throw.
            ADD_FAILURE() << "restored under another connection";
        } catch (const DbError &e) {
            // The refusal must say the database is in use.
            EXPECT_TRUE(e.message().contains(QStringLiteral("em uso"))) << e.message().toStdString();
        }
        EXPECT_TRUE(db.dm().db().isOpen());
        EXPECT_EQ(nome(), QStringLiteral("MUDADO"));
        EXPECT_FALSE(QFile::exists(db.dbFile() + QStringLiteral(".restaura.tmp")));
    }
    // The restored database keeps the permissions the database had, whatever the engine gave it.
    ASSERT_TRUE(QFile::setPermissions(db.dbFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // With no other attachment left, the restore now goes through.
    restoreApplicationDatabase(db.dm(), backupPath(), {});
    EXPECT_EQ(nome(), QStringLiteral("ORIGINAL"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(db.dbFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(BackupRestore, GbakReadsOurBackupAndWeRestoreGbaks)
{
    // An empty result means no gbak on the PATH, and the test is skipped.
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty()) GTEST_SKIP() << "gbak not installed";
    const DbCredentials cred = db.dm().db().credentials();

    backupDatabase(db.dbFile(), backupPath(), cred, {});
    const QString copy = db.folder() + QStringLiteral("/COPIA.FDB");
    QString out;
    // gbak -c creates a new database from our backup; exit code 0 means gbak read it. gbak's
    // output is shown if it fails.
    ASSERT_EQ(runProgram(gbak, {QStringLiteral("-c"), QStringLiteral("-user"), cred.user, backupPath(), copy}, &out), 0)
        << out.toStdString();
    {
        // Scoped so this attachment to the copy is closed before the rest of the test.
        Database other;
        other.setName(copy);
        other.setCredentials(cred);
        other.open();
        Transaction tr(other);
        EXPECT_EQ(scalar(tr, QStringLiteral("SELECT NOME FROM T_DADOS WHERE ID = 1")).toString(),
                  QStringLiteral("ORIGINAL"));
    }

    // gbak needs the file to itself.
    ASSERT_TRUE(db.dm().Desconecta_Banco());
    const QString theirs = db.folder() + QStringLiteral("/gbak.GDK");
    // gbak -b writes gbak's own backup of the test database, which is restored through our code
    // below.
    ASSERT_EQ(runProgram(gbak, {QStringLiteral("-b"), QStringLiteral("-user"), cred.user, db.dbFile(), theirs}, &out),
              0)
        << out.toStdString();
    ASSERT_TRUE(db.dm().Conecta_Banco());
    muda();
    QStringList lines;
    // The callback collects each output line of the restore; at least one is expected.
    restoreApplicationDatabase(db.dm(), theirs, [&](const QString &l) { lines << l; });
    EXPECT_TRUE(db.dm().db().isOpen());
    EXPECT_EQ(nome(), QStringLiteral("ORIGINAL"));
    EXPECT_FALSE(lines.isEmpty());
}

// The name splits into host and path only when a prefix that is not one letter ends in a colon
// before any slash. A drive letter such as "C:", or a colon after "/dados", keeps the whole name
// as a local path and the local service manager.
TEST(ServiceTarget, HostPrefixChoosesTheServer)
{
    struct Case {
        // name is the input; host, path and mgr are the expected host, path and service manager
        // name.
        const char *name, *host, *path, *mgr;
    } cases[] = {
        {"/tmp/x/PQXZEL.GDB", "", "/tmp/x/PQXZEL.GDB", "service_mgr"},
        {"localhost:/tmp/x/PQXZEL.GDB", "localhost", "/tmp/x/PQXZEL.GDB", "localhost:service_mgr"},
        {"servidor/3051:C:\\PQX\\PQXZEL.GDB", "servidor/3051", "C:\\PQX\\PQXZEL.GDB", "servidor/3051:service_mgr"},
        {"C:\\PQX\\PQXZEL.GDB", "", "C:\\PQX\\PQXZEL.GDB", "service_mgr"},
        {"/dados:x/PQXZEL.GDB", "", "/dados:x/PQXZEL.GDB", "service_mgr"},
    };
    // Each case is checked on its own, and a failure is tagged with its name.
    for (const Case &c : cases) {
        const ServiceTarget t = serviceTarget(QString::fromLatin1(c.name));
        EXPECT_EQ(t.host, QString::fromLatin1(c.host)) << c.name;
        EXPECT_EQ(t.path, QString::fromLatin1(c.path)) << c.name;
        EXPECT_EQ(t.serviceManager(), QString::fromLatin1(c.mgr)) << c.name;
    }
}

} // namespace
