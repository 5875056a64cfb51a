#pragma once
#include <QDir>
#include <QWidget>

namespace pqx::test
{

// PQXZEL_SHOTS=folder keeps a picture of the window for a look.
inline void shot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("PQXZEL_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace pqx::test
