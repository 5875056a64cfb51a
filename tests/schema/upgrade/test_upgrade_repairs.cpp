// The update files stay as shipped, a failed step is retried at the next start, a restore in the
// backup window hands the chain to the restored database, and a database left at "2.00" goes back
// to the import of the national tables.
#include "schema/core/CreateDatabase.h"
#include "db/core/Query.h"
#include "schema/core/updates/UpdateLoads.h"
#include "tests/schema/upgrade/UpgradeFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using namespace pqx;
using namespace pqx::test;

namespace
{

const QString kProblemas = QStringLiteral("ATENÇÃO : Problemas para atualizar a versão do banco de dados");

// Name and checksum of every file of a folder.
QStringList contents(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly)) return {};
        out << f + QLatin1Char(' ') +
                   QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return out;
}

// What the loads of the upgrade wrote.
QStringList loaded(Transaction &tr)
{
    QStringList out;
    for (const char *sql : {"select count(*) from S_PORTARIAPNRF", "select count(*) from S_ESTAB_INC",
                            "select count(*) from S_PROC_ESTAB_INC", "select count(*) from S_TABUNIF"}) {
        Query q(tr, QLatin1String(sql));
        out << (q.first() ? q.value(0).toString() : QStringLiteral("?"));
    }
    tr.commit();
    return out;
}

TEST_F(UpgradeTest, UpdateFilesStayAsShippedForEveryDatabaseOfTheInstallation)
{
    const QStringList shipped = contents(updates.path());
    ASSERT_FALSE(shipped.isEmpty());
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_EQ(contents(updates.path()), shipped) << "the upgrade changed the update folder";
    const QStringList first = loaded(db.tx());

    // A second new database in the same installation, without restoring anything.
    TestDb other;
    AppContext c2 = other.ctx();
    Cria_Banco(c2, QDate(2026, 3, 10));
    EXPECT_EQ(Atualiza_Banco(c2, hooks).versaoDepois, QStringLiteral("5.01.D"));
    Query q(other.tx(), QStringLiteral("select CTR_TAB from S_CTR"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.str(QStringLiteral("CTR_TAB")), QStringLiteral("5.01.D"));
    q.close();
    EXPECT_EQ(loaded(other.tx()), first);
    EXPECT_EQ(contents(updates.path()), shipped);
}

TEST_F(UpgradeTest, FailedGoOnStepEndsTheChainAndIsRetriedAtTheNextStart)
{
    // Step "4.00.A" (go on) finds no package.
    ASSERT_TRUE(QFile::remove(QDir(updates.path()).filePath(upd::kPacoteIncremento + QStringLiteral(".tmp"))));
    EXPECT_TRUE(upgrade()); // a go-on step lets the program start
    EXPECT_EQ(marker(), QStringLiteral("1.00.A")) << "the steps before the failed one must not stay";
    EXPECT_TRUE(texts(MsgKind::Error).contains(kProblemas));
    // Its cause is the package the step missed; the command line ends on it.
    EXPECT_EQ(resultado.passoFalho, QStringLiteral("Arquivo de atualização não encontrado!\nFavor localizar o ") +
                                        upd::kPacoteIncremento +
                                        QStringLiteral(".tmp\nNada foi alterado: o banco de dados continua na "
                                                       "versão 1.00.A."));
    EXPECT_EQ(resultado.versaoDepois, QStringLiteral("1.00.A"));

    restoreUpdateFiles();
    dialogs().clearEntries();
    EXPECT_TRUE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_NE(loaded(db.tx()).at(1), QStringLiteral("0")) << "the establishment increments were never loaded";
}

TEST_F(UpgradeTest, MissingPackageOfStep304ASaysSoOnce)
{
    ASSERT_TRUE(QFile::remove(QDir(updates.path()).filePath(upd::kPacoteComplUF + QStringLiteral(".tmp"))));
    EXPECT_FALSE(upgrade()); // a stop step
    EXPECT_EQ(marker(), QStringLiteral("1.00.A"));
    EXPECT_TRUE(falha.contains(upd::kPacoteComplUF)) << falha.toStdString();
    int said = 0;
    for (const QString &w : texts(MsgKind::Warning))
        if (w.contains(upd::kPacoteComplUF) || w.contains(upd::kComplementoUF)) ++said;
    EXPECT_EQ(said, 1) << texts(MsgKind::Warning).join(QLatin1Char('|')).toStdString();
}

TEST_F(UpgradeTest, RestoreInTheBackupWindowHandsTheChainToTheRestoredDatabase)
{
    ASSERT_TRUE(upgrade());
    // A database with programming at "3.00.A": every step offers a backup.
    exec(QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN) VALUES ('202603', '1234567', "
                        "'030101001', '2')"));
    setMarker(QStringLiteral("3.00.A"));
    restoreUpdateFiles();
    dialogs().clearEntries();
    // Before "3.02.A" the user restores a backup taken before "3.01.A".
    bool restored = false;
    hooks.offerBackup = [&](AppContext &) {
        if (!restored && marker() == QStringLiteral("3.01.A")) {
            restored = true;
            setMarker(QStringLiteral("3.00.A"));
        }
    };
    EXPECT_TRUE(upgrade());
    EXPECT_TRUE(restored);
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    int runs301 = 0;
    for (const QString &w : texts(MsgKind::Warning))
        if (w.contains(QStringLiteral("(de 3.00.A para 3.01.B)"))) ++runs301;
    EXPECT_EQ(runs301, 2) << "step 3.01.A must run again on the restored database";
}

} // namespace
