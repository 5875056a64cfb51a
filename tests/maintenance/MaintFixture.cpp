/*
 * Holds the maintenance tests' helpers. scalar binds the parameters by position and returns the
 * first column of the first row, or a null QVariant when there is no row. countRows turns that
 * null into 0. runProgram merges the program's stdout and stderr into output and reports -1 when
 * the program cannot start or crashes. saveShot does nothing unless PQXZEL_SHOT_DIR is set.
 */
#include "MaintFixture.h"
#include "db/core/Query.h"
#include "tests/support/RealSchema.h"

#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QWidget>

namespace pqx::test
{

void createMaintenanceTables(Transaction &tr)
{
    createRealTables(tr, {QStringLiteral("S_CTR"), QStringLiteral("S_IPU"), QStringLiteral("S_HIST"),
                          QStringLiteral("S_HIST_ITEM"), QStringLiteral("S_VPA"), QStringLiteral("S_COMPL_FEDERAL"),
                          QStringLiteral("S_PA"), QStringLiteral("S_PROCED"), QStringLiteral("S_PACBO"),
                          QStringLiteral("S_PATP"), QStringLiteral("S_PASRV"), QStringLiteral("S_PAREGR")});
}

QVariant scalar(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        q.bind(i, params.at(i));
    if (!q.first()) return {};
    const QVariant v = q.value(0);
    q.close();
    return v;
}

int countRows(Transaction &tr, const QString &sql, const QVariantList &params)
{
    return scalar(tr, sql, params).toInt();
}

int runProgram(const QString &program, const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Waits up to 10 s for the process to start; if it never starts, output is left untouched.
    if (!p.waitForStarted(10000)) return -1;
    // After 120 s the waiting stops even if the program is still running; its output so far is
    // still read.
    p.waitForFinished(120000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void saveShot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("PQXZEL_SHOT_DIR");
    if (dir.isEmpty()) return;
    w.show();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    if (!shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")))
        qWarning("screenshot %s not saved (%dx%d)", qPrintable(name), shot.width(), shot.height());
}

} // namespace pqx::test
