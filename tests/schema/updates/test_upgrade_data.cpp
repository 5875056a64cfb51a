// The data of this release through the whole upgrade of a new database.
#include "base/IniFile.h"
#include "schema/core/CreateDatabase.h"
#include "schema/core/upgrade/Upgrade.h"
#include "maintenance/core/UpgradeServices.h"
#include "tests/schema/updates/UpdateFixture.h"

using namespace pqx;

namespace
{

// Runs the whole upgrade chain on a newly created database that has this test's own update folder
// and configuration file, then counts what the update files loaded.
class UpgradeDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Setting both variables first makes every later call in the test use this test's
        // temporary folders.
        qputenv("PQXZEL_UPDATE_DIR", updates.path().toLocal8Bit());
        qputenv("PQXZEL_INI", (config.path() + QStringLiteral("/PQXZEL.ini")).toLocal8Bit());
        shipAll();
        AppContext c = db.ctx();
        Cria_Banco(c, QDate(2026, 3, 10));
        // Entries left by creating the database are cleared so checks see only the upgrade's own.
        db.dialogs().clearEntries();
    }
    void TearDown() override
    {
        // Unsetting keeps the next tests in this binary from inheriting these folders.
        qunsetenv("PQXZEL_UPDATE_DIR");
        qunsetenv("PQXZEL_INI");
    }
    void shipAll()
    {
        const QDir bin(test::binDir());
        // Each target is removed first because QFile::copy does not overwrite an existing file.
        for (const QString &f : bin.entryList({QStringLiteral("temp000*")}, QDir::Files)) {
            QFile::remove(updates.filePath(f));
            QFile::copy(bin.filePath(f), updates.filePath(f));
        }
    }
    // The notices of the run, the cause last when it failed.
    bool upgrade()
    {
        AppContext c = db.ctx();
        texts.clear();
        // On FalhaAtualizacao the notices made before the failure are still collected from the
        // partial result; the return value tells the two cases apart.
        try {
            for (const AvisoAtualizacao &a : Atualiza_Banco(c, upgradeServices()).avisos)
                texts << a.texto;
            return true;
        } catch (const FalhaAtualizacao &f) {
            for (const AvisoAtualizacao &a : f.parcial().avisos)
                texts << a.texto;
            return false;
        }
    }
    QString scalar(const QString &sql)
    {
        Query q(db.tx(), sql);
        // A query with no row gives an empty string; trimmed removes the padding of CHAR columns.
        const QString v = q.first() ? q.value(0).toString().trimmed() : QString();
        q.close();
        // Committing after each read ends the transaction, so the next statement starts afresh.
        db.tx().commit();
        return v;
    }
    QStringList tableCounts()
    {
        QStringList out;
        for (const char *t : {"S_TABUNIF", "S_PORTARIAPNRF", "S_ESTAB_INC", "S_PROC_ESTAB_INC"})
            out << scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t));
        return out;
    }

    test::TestDb db;
    QTemporaryDir updates, config;
    QStringList texts;
};

} // namespace

TEST_F(UpgradeDataTest, WholeUpgradeLoadsEverythingAndARepeatedRunLoadsItOnce)
{
    ASSERT_TRUE(upgrade()) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CTR_TAB FROM S_CTR")), QStringLiteral("5.01.D"));
    // 180 first complements + 1 (3.01.A) + 24 (3.03.A) + 220 (202509) + 240 (202605);
    // 410 + 118 + 456 increments; 300 procedures with increment
    const QStringList expected = {QStringLiteral("4149"), QStringLiteral("665"), QStringLiteral("984"),
                                  QStringLiteral("300")};
    EXPECT_EQ(tableCounts(), expected);

    // from "1.00.B" again, on a later start: every table is re-created before its load
    db.dm().Desconecta_Banco();
    // Disconnecting and connecting again stands in for a later start of the program.
    ASSERT_TRUE(db.dm().Conecta_Banco());
    // With the marker back at 1.00.B, equal counts afterwards show each table was re-created
    // before its load rather than appended to.
    execSql(db.tx(), QStringLiteral("UPDATE S_CTR SET CTR_TAB = '1.00.B'"));
    db.tx().commit();
    // The packages are copied back because the first run can clear them from the folder.
    shipAll();
    ASSERT_TRUE(upgrade()) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tableCounts(), expected);
}

TEST_F(UpgradeDataTest, MissingFirstComplementLetsItsStepFinish)
{
    QFile::remove(updates.filePath(upd::kComplementoInicial));
    EXPECT_TRUE(upgrade());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CTR_TAB FROM S_CTR")), QStringLiteral("5.01.D"));
    const QString faltou = QStringLiteral("Arquivo não encontrado! ") + updates.filePath(upd::kComplementoInicial);
    ASSERT_TRUE(texts.contains(faltou));
    // The step that went on without its file never ends in a success message.
    const QStringList depois = texts.mid(texts.indexOf(faltou) + 1);
    ASSERT_FALSE(depois.isEmpty());
    EXPECT_FALSE(depois.first().startsWith(QStringLiteral("OK. BANCO DE DADOS ATUALIZADO")))
        << depois.first().toStdString();
    EXPECT_TRUE(db.dialogs().entries().isEmpty()); // a notice, not a box of the logic's own
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM S_PORTARIAPNRF WHERE COMP_INI = '202501'")),
              QStringLiteral("1"));
}

TEST_F(UpgradeDataTest, MissingUnitComplementStopsTheChain)
{
    // Without this package the run fails and, as the marker check shows, every step before it is
    // undone.
    QFile::remove(updates.filePath(upd::kPacoteComplUF + QStringLiteral(".tmp")));
    EXPECT_FALSE(upgrade());
    // The upgrade is all or nothing: the steps before the missing file do not stay.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CTR_TAB FROM S_CTR")), QStringLiteral("1.00.A"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Arquivo de atualização não encontrado!\nFavor localizar o "
                                              "temp0002truvtz_2985_27062025_dts.tmp")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ATENÇÃO : Problemas para atualizar a versão do banco de dados")));
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Nada foi alterado"))) << texts.last().toStdString();
}
