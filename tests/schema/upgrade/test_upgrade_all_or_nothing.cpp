// The upgrade runs on a copy that takes the database's place only when it reached the current
// version: killed at any step, cancelled or refused, the database stays as it was.
#include "db/core/Query.h"
#include "schema/core/upgrade/UpgradeSteps.h"
#include "tests/schema/upgrade/UpgradeFixture.h"
#include "ui/core/Progress.h"

#include <QDir>
#include <QProcess>

using namespace pqx;
using namespace pqx::test;

namespace
{

// Every column with its type and every index of the application's tables, in one text.
QString schemaOf(Transaction &tr)
{
    Query q(tr,
            QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ':' || "
                           "F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$FIELD_LENGTH, 0) "
                           "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 "
                           "UNION ALL SELECT 'index ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    q.close();
    tr.commit();
    return out.join(QLatin1Char('\n'));
}

// What the folder holds besides the database.
QStringList others(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("PQXZEL.GDB"));
    return files;
}

} // namespace

TEST_F(UpgradeTest, KilledAtEveryStepBoundaryLeavesTheDatabaseAsItWas)
{
    const QString before = schemaOf(db.tx());
    ASSERT_EQ(marker(), QStringLiteral("1.00.A"));
    ASSERT_TRUE(db.dm().Desconecta_Banco());
    // A new database runs every step; 0 is the moment the upgraded copy would take its place.
    QList<int> moments;
    for (int n = 1; n <= 25; ++n)
        moments << n;
    moments << 0;
    for (int n : moments) {
        QProcess child;
        child.start(binDir() + QStringLiteral("/upgrade_kill_child"), {db.folder(), QString::number(n)});
        ASSERT_TRUE(child.waitForFinished(300000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "not killed at " << n << ": " << child.readAllStandardError().toStdString();
        // The copy of the killed run is all it left; the next run takes it away.
        EXPECT_LE(others(db.folder()).size(), 1) << others(db.folder()).join(QLatin1Char(' ')).toStdString();
    }
    ASSERT_TRUE(db.dm().Conecta_Banco());
    EXPECT_EQ(marker(), QStringLiteral("1.00.A"));
    EXPECT_EQ(schemaOf(db.tx()), before);

    EXPECT_TRUE(upgrade()) << falha.toStdString();
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_EQ(resultado.versaoAntes, QStringLiteral("1.00.A"));
    EXPECT_EQ(resultado.versaoDepois, QStringLiteral("5.01.D"));
    EXPECT_TRUE(others(db.folder()).isEmpty()) << others(db.folder()).join(QLatin1Char(' ')).toStdString();
}

TEST_F(UpgradeTest, CancelOrRefusalLeavesTheDatabaseAsItWas)
{
    const QString before = schemaOf(db.tx());
    const QString nada = QStringLiteral("Nada foi alterado: o banco de dados continua na versão 1.00.A.");

    // A signal half-way: the steps done on the copy go with it.
    hooks.afterStep = [](AppContext &, const QString &marker) {
        if (marker == QStringLiteral("2.00.D")) cancelRequested() = true;
    };
    EXPECT_FALSE(upgrade());
    cancelRequested() = false;
    EXPECT_EQ(falha, QStringLiteral("Atualização cancelada.\n") + nada);
    EXPECT_EQ(avisos().last(), nada);
    EXPECT_EQ(resultado.versaoDepois, QStringLiteral("1.00.A"));
    EXPECT_TRUE(resultado.passos.isEmpty());
    EXPECT_EQ(ctx().session.Estado_Sistema, QStringLiteral("1.00.A"));
    EXPECT_EQ(marker(), QStringLiteral("1.00.A"));
    EXPECT_EQ(schemaOf(db.tx()), before);
    hooks.afterStep = nullptr;

    // Another attachment: refused before anything is copied.
    {
        const auto other = db.secondConnection();
        EXPECT_FALSE(upgrade());
        EXPECT_TRUE(falha.contains(QStringLiteral("está em uso por outro usuário ou programa"))) << falha.toStdString();
        EXPECT_TRUE(falha.endsWith(QStringLiteral("o banco de dados ficou como estava."))) << falha.toStdString();
    }
    EXPECT_EQ(marker(), QStringLiteral("1.00.A"));
    EXPECT_TRUE(others(db.folder()).isEmpty()) << others(db.folder()).join(QLatin1Char(' ')).toStdString();

    EXPECT_TRUE(upgrade()) << falha.toStdString();
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
}
