#include "app/core/Startup.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DataModule.h"
#include "ui/core/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace pqx
{

namespace
{
const QString kSection = QStringLiteral("IB");
const QString kKey = QStringLiteral("BANCO");
} // namespace

PastaConfigurada lePastaConfigurada(const IniFile &ini)
{
    if (!ini.hasKey(kSection, kKey)) return {defaultDataFolder(), true};
    return {ini.read(kSection, kKey), false};
}

bool conectaPasta(DataModule &dm, const QString &folder)
{
    if (folder.isEmpty()) return false;
    dm.Define_Pasta_Banco(folder);
    if (dm.Conecta_Banco()) return true;
    dm.Define_Pasta_Banco(QStringLiteral("localhost:") + folder);
    return dm.Conecta_Banco();
}

bool Conexao_Inicial(AppContext &ctx, IniFile &ini, const QString &templatePath)
{
    const PastaConfigurada cfg = lePastaConfigurada(ini);
    if (cfg.firstUse && !QFileInfo::exists(DataModule::databaseName(cfg.folder))) {
        if (!QDir().mkpath(cfg.folder)) {
            ctx.dialogs.error(QStringLiteral("Não foi possível criar a pasta ") + cfg.folder);
        } else if (Novo_Banco(ctx, cfg.folder, templatePath)) {
            if (!ini.write(kSection, kKey, cfg.folder))
                ctx.dialogs.error(QStringLiteral("Erro na gravação do arquivo: ") + ini.path());
        }
    }
    if (!conectaPasta(ctx.dm, cfg.folder)) return false;
    // Windows that need the database's folder read it here, as after the dialog.
    ctx.session.Pasta_Banco = cfg.folder;
    return true;
}

} // namespace pqx
