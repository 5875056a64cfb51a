/*
 * Backs the data folder dialog: finding the database file in a folder, choosing the folder the
 * dialog opens in, and the outcomes of its OK, Cancel and New actions. Each outcome is returned as
 * a ResultadoDirParam with messages for the caller to show.
 */
#include "app/core/DirParam.h"
#include "app/core/Startup.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DataModule.h"

#include <QDir>
#include <QFileInfo>

namespace pqx
{

// The name is matched case-insensitively, including hidden and system files, and returned as it is
// spelled on disk. An empty folder or no match gives an empty string.
QString arquivoBancoNaPasta(const QString &folder)
{
    if (folder.isEmpty()) return {};
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &f : files)
        if (f.compare(DataModule::databaseFileName(), Qt::CaseInsensitive) == 0) return f;
    return {};
}

QString pastaInicialDialogo(const IniFile &ini)
{
    // Falls back from the configured folder to the default data folder, then climbs to parents
    // until an existing directory is found. Example: with /dados/pqx missing and /dados present,
    // the result is /dados. Reaching the root, whose parent is itself, gives the home folder.
    QString folder = lePastaConfigurada(ini).folder;
    if (folder.isEmpty()) folder = defaultDataFolder();
    QFileInfo fi(folder);
    while (!(fi.exists() && fi.isDir())) {
        const QString up = fi.absolutePath();
        if (up == fi.absoluteFilePath()) return QDir::homePath();
        fi = QFileInfo(up);
    }
    return QDir::cleanPath(fi.absoluteFilePath());
}

ResultadoDirParam Dir_Param_OK(AppContext &ctx, IniFile &ini, const QString &folder)
{
    ResultadoDirParam r;
    ctx.session.Pasta_Banco = folder;
    // A failed INI write is recorded as an error, but the connection is still tried.
    if (!ini.write(QStringLiteral("IB"), QStringLiteral("BANCO"), folder))
        r.avisos << Aviso{MsgKind::Error, QStringLiteral("Erro na gravação do arquivo: ") + ini.path(), {}};
    ctx.dm.Define_Pasta_Banco(folder);
    // The plain folder is tried first, then the same folder prefixed with Localhost:, and the
    // first connection that succeeds wins. Pasta_Banco keeps the plain folder in both cases.
    if (ctx.dm.Conecta_Banco()) {
        r.ok = true;
        r.avisos << Aviso{MsgKind::Information, QStringLiteral("Conexão correta!"), {}};
        return r;
    }
    ctx.dm.Define_Pasta_Banco(QStringLiteral("Localhost:") + folder);
    if (ctx.dm.Conecta_Banco()) {
        r.ok = true;
        r.avisos << Aviso{MsgKind::Information, QStringLiteral("Conexão correta"), {}};
        return r;
    }
    // This error is added only when both connection attempts fail.
    r.avisos << Aviso{MsgKind::Error,
                      QStringLiteral("ERRO ao conectar com o arquivo, tenha certeza de informar a pasta correta! veja "
                                     "se o Firebird esta sendo executado!"),
                      {}};
    return r;
}

Aviso Dir_Param_Cancela() { return {MsgKind::Information, QStringLiteral("O Sistema será encerrado!"), {}}; }

ResultadoDirParam Dir_Param_Novo(AppContext &ctx, const QString &folder, const QString &templatePath)
{
    ResultadoDirParam r;
    try {
        // Each text returned by Novo_Banco becomes a warning. ok is set only if Novo_Banco
        // returns, and a Falha becomes a single error.
        for (const QString &a : Novo_Banco(ctx, folder, templatePath))
            r.avisos << Aviso{MsgKind::Warning, a, {}};
        r.ok = true;
    } catch (const Falha &f) {
        r.avisos << Aviso{MsgKind::Error, f.message(), {}};
    }
    return r;
}

} // namespace pqx
