/*
 * Gives each import test its own database by copying a template that is created and upgraded once
 * per process, and wraps the test's connection with small SQL helpers. upgradedTemplate keeps the
 * template path in statics, SetUp copies the file into the test's folder and connects, and
 * TearDown drops the connection. Each helper commits after its statement, so later reads and the
 * command-line tool see the data. cli closes the connection around the external run and then
 * reopens it.
 */
#include "tests/imports/ImportFixture.h"
#include "schema/core/CreateDatabase.h"
#include "schema/core/upgrade/Upgrade.h"
#include "maintenance/core/UpgradeServices.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>

namespace pqx::test
{

QString upgradedTemplate()
{
    // Static so the template outlives every test; path is set only after the upgrade returns, so a
    // throw leaves it empty.
    static QTemporaryDir cache;
    static QString path;
    if (!path.isEmpty()) return path;
    QTemporaryDir updates;
    QTemporaryDir config;
    // These variables point the upgrade at throwaway folders for update files and settings; both
    // are cleared once the template is copied.
    qputenv("PQXZEL_UPDATE_DIR", updates.path().toLocal8Bit());
    qputenv("PQXZEL_INI", (config.path() + QStringLiteral("/PQXZEL.ini")).toLocal8Bit());
    const QDir bin(binDir());
    // Files matching temp000* in the binary folder are copied into the update folder named above.
    for (const QString &f : bin.entryList({QStringLiteral("temp000*")}, QDir::Files))
        QFile::copy(bin.filePath(f), updates.path() + QLatin1Char('/') + f);
    {
        TestDb db;
        AppContext ctx = db.ctx();
        Cria_Banco(ctx, QDate(2026, 3, 10));
        UpgradeHooks hooks = upgradeServices();
        // The backup offer does nothing and every question is answered yes, so the upgrade runs
        // without stopping.
        hooks.offerBackup = [](AppContext &) {};
        db.dialogs().setDefaultAnswer(true);
        Atualiza_Banco(ctx, hooks); // a failure throws: no test can run without the template
        // Disconnect before copying the database file.
        db.dm().Desconecta_Banco();
        path = cache.path() + QStringLiteral("/CURRENT.GDB");
        QFile::copy(db.dbFile(), path);
    }
    qunsetenv("PQXZEL_UPDATE_DIR");
    qunsetenv("PQXZEL_INI");
    return path;
}

void ImportTest::SetUp()
{
    const QString target = DataModule::databaseName(dbDir.path());
    // QFile::copy does not overwrite an existing file, so the target must not exist yet.
    ASSERT_TRUE(QFile::copy(upgradedTemplate(), target));
    // Owner read and write are set on the copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    dm = std::make_unique<DataModule>(credentials());
    dm->Define_Pasta_Banco(dbDir.path());
    ASSERT_TRUE(dm->Conecta_Banco()) << dm->lastError().toStdString();
    session.Pasta_Banco = dbDir.path();
    session.Estado_Sistema = scalar(QStringLiteral("select CTR_TAB from S_CTR"));
    // Report files go to a folder of this test.
    qputenv("PQXZEL_REPORT_DIR", programDir.path().toLocal8Bit());
}

void ImportTest::TearDown()
{
    qunsetenv("PQXZEL_REPORT_DIR");
    dm.reset();
}

CliRun ImportTest::cli(const QStringList &args)
{
    dm->Desconecta_Banco(); // one process at a time holds the file
    const CliRun r = runCli(dbDir.path(), args);
    dm->Conecta_Banco();
    return r;
}

QString ImportTest::gestorComValores()
{
    const QString c = scalar(QStringLiteral("select CTR_MVM from S_CTR"));
    exec(QStringLiteral("update S_CTR set CTR_TIPO = 'M', CTR_MN = '355030'"));
    // Update or insert keeps a single kit row for this table and item; its text is the competence
    // followed by " - KIT".
    exec(QStringLiteral("update or insert into S_CDN (CDN_TB, CDN_IT, CDN_DSCR) values ('55', '1', :D) matching "
                        "(CDN_TB, CDN_IT)"),
         {c + QStringLiteral(" - KIT")});
    exec(QStringLiteral("insert into S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_ELETIVA, PA_TPREG, PA_SA, "
                        "PA_SH, PA_SP) values (:C, '030101001', '7', 'CONSULTA', '06', 'N', '01', 10, 0, 0)"),
         {c});
    // The total of 22.5 is the procedure's 10 plus the local 12.5.
    exec(QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                        "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) values (:C, "
                        "'030101001', 22.5, 0, 0, 12.5, 0, 0, 0, 0, 0)"),
         {c});
    return c;
}

void ImportTest::exec(const QString &sql, const QVariantList &params)
{
    execSql(tx(), sql, params);
    tx().commit();
}

QString ImportTest::scalar(const QString &sql, const QVariantList &params)
{
    Query q(tx(), sql);
    for (int i = 0; i < params.size(); ++i)
        q.bind(i, params.at(i));
    // A query with no row gives an empty string, which count turns into 0.
    const QString v = q.first() ? q.value(0).toString().trimmed() : QString();
    q.close();
    tx().commit();
    return v;
}

int ImportTest::count(const QString &table, const QString &where, const QVariantList &params)
{
    QString sql = QStringLiteral("select count(*) from ") + table;
    // An empty condition counts the whole table.
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    return scalar(sql, params).toInt();
}

QStringList ImportTest::rows(const QString &sql, const QVariantList &params)
{
    Query q(tx(), sql);
    for (int i = 0; i < params.size(); ++i)
        q.bind(i, params.at(i));
    q.open();
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.fieldCount(); ++i) {
            // Nulls show as <null>, so they differ from empty text.
            QString v = q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString();
            // The size check keeps one blank: "AB  " becomes "AB", but "   " becomes " ".
            while (v.endsWith(QLatin1Char(' ')) && v.size() > 1)
                v.chop(1);
            cols << v;
        }
        out << cols.join(QLatin1Char('|'));
    }
    q.close();
    tx().commit();
    return out;
}

QStringList ImportTest::texts(MsgKind kind)
{
    QStringList out;
    // Questions are skipped; only plain messages of the given kind are kept.
    for (const auto &e : dialogs.entries())
        if (e.kind == kind && !e.isQuestion) out << e.text;
    return out;
}

} // namespace pqx::test
