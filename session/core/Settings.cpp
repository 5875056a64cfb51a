#include "session/core/Settings.h"
#include "base/IniFile.h"

namespace pqx
{

QString settingsDefaultsPath() { return dataFolder() + QStringLiteral("/pqxzel-defaults.ini"); }

DbCredentials loadCredentials()
{
    const IniFile local(iniFilePath());
    const IniFile shipped(settingsDefaultsPath());
    auto pick = [&](const char *env, const QString &key) {
        const QString e = qEnvironmentVariable(env);
        if (!e.isEmpty()) return e;
        if (local.hasKey(QStringLiteral("IB"), key)) return local.read(QStringLiteral("IB"), key);
        return shipped.read(QStringLiteral("IB"), key);
    };
    return {pick("PQXZEL_DB_USER", QStringLiteral("USER")), pick("PQXZEL_DB_PASSWORD", QStringLiteral("PASSWORD"))};
}

int loadAttachWait()
{
    const QString env = qEnvironmentVariable("PQXZEL_DB_WAIT");
    const QString local = IniFile(iniFilePath()).read(QStringLiteral("IB"), QStringLiteral("ESPERA"));
    const QString shipped = IniFile(settingsDefaultsPath()).read(QStringLiteral("IB"), QStringLiteral("ESPERA"));
    for (const QString &v : {env, local, shipped}) {
        bool ok = false;
        const int s = v.trimmed().toInt(&ok);
        if (ok && s > 0) return s;
    }
    return 30;
}

} // namespace pqx
