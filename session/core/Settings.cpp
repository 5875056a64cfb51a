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
    // ROLE only where a file names it: the account service's, on the server.
    return {pick("PQXZEL_DB_USER", QStringLiteral("USER")), pick("PQXZEL_DB_PASSWORD", QStringLiteral("PASSWORD")),
            local.read(QStringLiteral("IB"), QStringLiteral("ROLE")).trimmed()};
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

// The server's administrator (its scripts, maintenance run on the server) attaches with the database
// account given in the environment and keeps the program's own login; stations name none and log in
// with the person's server account. A station file's USER/PASSWORD never counts here.
bool modoEscritorio(const QString &pastaBanco)
{
    if (!qEnvironmentVariableIsEmpty("PQXZEL_DB_USER") && !qEnvironmentVariableIsEmpty("PQXZEL_DB_PASSWORD"))
        return false;
    return !serverOf(pastaBanco.trimmed()).isEmpty();
}

QString avisoSenhaNaEstacao()
{
    const IniFile local(iniFilePath());
    const bool user = local.hasKey(QStringLiteral("IB"), QStringLiteral("USER"));
    const bool senha = local.hasKey(QStringLiteral("IB"), QStringLiteral("PASSWORD"));
    if (!user && !senha) return {};
    return QStringLiteral("O arquivo %1 ainda guarda %2 do banco de dados, que o servidor do escritório não usa mais: "
                          "cada pessoa entra com o seu próprio usuário e senha. Apague %3 da seção [IB] desse arquivo.")
        .arg(local.path(),
             user && senha ? QStringLiteral("o usuário e a senha")
             : user        ? QStringLiteral("o usuário")
                           : QStringLiteral("a senha"),
             user && senha ? QStringLiteral("as linhas USER e PASSWORD")
             : user        ? QStringLiteral("a linha USER")
                           : QStringLiteral("a linha PASSWORD"));
}

} // namespace pqx
