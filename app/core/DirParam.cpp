#include "app/core/DirParam.h"
#include "app/core/Startup.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DataModule.h"
#include "ui/core/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace pqx
{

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

bool Dir_Param_OK(AppContext &ctx, IniFile &ini, const QString &folder)
{
    ctx.session.Pasta_Banco = folder;
    if (!ini.write(QStringLiteral("IB"), QStringLiteral("BANCO"), folder))
        ctx.dialogs.error(QStringLiteral("Erro na gravação do arquivo: ") + ini.path());
    ctx.dm.Define_Pasta_Banco(folder);
    if (ctx.dm.Conecta_Banco()) {
        ctx.dialogs.info(QStringLiteral("Conexão correta!"));
        return true;
    }
    ctx.dm.Define_Pasta_Banco(QStringLiteral("Localhost:") + folder);
    if (ctx.dm.Conecta_Banco()) {
        ctx.dialogs.info(QStringLiteral("Conexão correta"));
        return true;
    }
    ctx.dialogs.error(QStringLiteral("ERRO ao conectar com o arquivo, tenha certeza de informar a pasta correta! veja "
                                     "se o Firebird esta sendo executado!"));
    return false;
}

void Dir_Param_Cancela(AppContext &ctx) { ctx.dialogs.info(QStringLiteral("O Sistema será encerrado!")); }

bool Dir_Param_Novo(AppContext &ctx, const QString &folder, const QString &templatePath)
{
    try {
        for (const QString &a : Novo_Banco(ctx, folder, templatePath))
            ctx.dialogs.warning(a);
        return true;
    } catch (const Falha &f) {
        ctx.dialogs.error(f.message());
        return false;
    }
}

} // namespace pqx
