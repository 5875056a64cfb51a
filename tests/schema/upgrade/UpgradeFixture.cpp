/*
 * Test fixture for Atualiza_Banco on a newly created database. SetUp points PQXZEL_UPDATE_DIR and
 * PQXZEL_INI at temporary folders, writes the database folder into the ini, copies the update
 * packages, creates the database, and replaces the backup offer with a counter. upgrade runs the
 * chain and shows each notice as a dialog as it is made, keeping the result, or the partial result
 * and the failure sentence. texts and avisos read notices back from that result; questions come
 * from the dialog entries instead.
 */
#include "tests/schema/upgrade/UpgradeFixture.h"
#include "base/IniFile.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/Query.h"

#include <QDir>
#include <QFile>

namespace pqx::test
{

void UpgradeTest::SetUp()
{
    qputenv("PQXZEL_UPDATE_DIR", updates.path().toLocal8Bit());
    const QString ini = config.path() + QStringLiteral("/PQXZEL.ini");
    qputenv("PQXZEL_INI", ini.toLocal8Bit());
    // The database folder is written under IB/BANCO before Cria_Banco runs, so the configuration
    // names this database from the start.
    IniFile(ini).write(QStringLiteral("IB"), QStringLiteral("BANCO"), db.folder());
    restoreUpdateFiles();
    Cria_Banco(ctxStore, QDate(2026, 3, 10));
    dialogs().clearEntries();
    // Replacing the hook turns each backup offer into a count the tests compare, such as 0 for a
    // database without programming.
    hooks.offerBackup = [this](AppContext &) { ++backupOffers; };
}

void UpgradeTest::TearDown()
{
    qunsetenv("PQXZEL_UPDATE_DIR");
    qunsetenv("PQXZEL_INI");
}

void UpgradeTest::restoreUpdateFiles()
{
    const QDir bin(binDir());
    for (const QString &f : bin.entryList({QStringLiteral("temp000*")}, QDir::Files)) {
        const QString target = updates.path() + QLatin1Char('/') + f;
        // The old copy is removed because QFile::copy does not overwrite an existing file.
        QFile::remove(target);
        QFile::copy(bin.filePath(f), target);
    }
}

void UpgradeTest::exec(const QString &sql, const QVariantList &params)
{
    execSql(db.tx(), sql, params);
    // Committing after each statement makes every exec stand alone and be visible to the upgrade's
    // own connection work.
    db.tx().commit();
}

QString UpgradeTest::scalar(const QString &sql, const QVariantList &params)
{
    Query q(db.tx(), sql);
    // Parameters are bound by position, matching the ? marks in order.
    for (int i = 0; i < params.size(); ++i)
        q.bind(i, params.at(i));
    const QString v = q.first() ? q.value(0).toString().trimmed() : QString();
    q.close();
    db.tx().commit();
    return v;
}

bool UpgradeTest::upgrade()
{
    // Clearing falha keeps a sentence from an earlier failed run out of a later successful one.
    falha.clear();
    try {
        // As the windows do: each notice a box the moment it is made.
        resultado =
            Atualiza_Banco(ctxStore, hooks, [this](const AvisoAtualizacao &a) { dialogs().message(a.tipo, a.texto); });
        return true;
    } catch (const FalhaAtualizacao &f) {
        // The partial result keeps the notices and steps made before the failure for the tests to
        // read.
        resultado = f.parcial();
        falha = f.message();
        return false;
    }
}

QStringList UpgradeTest::texts(MsgKind kind, bool questions)
{
    QStringList out;
    // Questions are read from the dialog entries because they are not notices in resultado.
    if (questions) {
        for (const auto &e : db.dialogs().entries())
            if (e.kind == kind && e.isQuestion) out << e.text;
        return out;
    }
    for (const AvisoAtualizacao &a : resultado.avisos)
        if (a.tipo == kind) out << a.texto;
    return out;
}

QStringList UpgradeTest::avisos() const
{
    QStringList out;
    for (const AvisoAtualizacao &a : resultado.avisos)
        out << a.texto;
    return out;
}

QString UpgradeTest::iniBanco() const
{
    // The "?" default tells a missing key apart from one that is present but empty, which
    // BetaMarkers expects.
    return IniFile(qEnvironmentVariable("PQXZEL_INI"))
        .read(QStringLiteral("IB"), QStringLiteral("BANCO"), QStringLiteral("?"));
}

} // namespace pqx::test
