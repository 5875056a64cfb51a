#include "app/core/Startup.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DataModule.h"
#include "schema/core/upgrade/Upgrade.h"
#include "ui/core/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace pqx
{

namespace
{
const QString kSection = QStringLiteral("IB");
const QString kKey = QStringLiteral("BANCO");

// Each notice of the upgrade a box of its kind, the moment it is made.
AvisosAtualizacao avisosEmCaixas(Dialogs &dialogs)
{
    return [&dialogs](const AvisoAtualizacao &a) { dialogs.message(a.tipo, a.texto); };
}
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

bool Conexao_Inicial(AppContext &ctx, IniFile &ini, const QString &templatePath, bool *criado)
{
    if (criado) *criado = false;
    const PastaConfigurada cfg = lePastaConfigurada(ini);
    if (cfg.firstUse && !QFileInfo::exists(DataModule::databaseName(cfg.folder))) {
        if (!QDir().mkpath(cfg.folder)) {
            ctx.dialogs.error(QStringLiteral("Não foi possível criar a pasta ") + cfg.folder);
        } else {
            try {
                const QStringList avisos = Novo_Banco(ctx, cfg.folder, templatePath);
                for (const QString &a : avisos)
                    ctx.dialogs.warning(a);
                if (criado) *criado = true;
                if (!ini.write(kSection, kKey, cfg.folder))
                    ctx.dialogs.error(QStringLiteral("Erro na gravação do arquivo: ") + ini.path());
            } catch (const Falha &f) {
                ctx.dialogs.error(f.message());
            }
        }
    }
    if (!conectaPasta(ctx.dm, cfg.folder)) return false;
    // Windows that need the database's folder read it here, as after the dialog.
    ctx.session.Pasta_Banco = cfg.folder;
    return true;
}

bool Atualiza_Banco_Inicial(AppContext &ctx, const UpgradeHooks &hooks, bool criadoAgora, const QStringList &avisosCriacao)
{
    if (!criadoAgora) {
        try {
            Atualiza_Banco(ctx, hooks, avisosEmCaixas(ctx.dialogs));
            return true;
        } catch (const FalhaAtualizacao &) {
            return false; // its notices, the cause among them, were shown as they came
        }
    }
    DialogosRetidos retidos(ctx.dialogs);
    AppContext quieto{ctx.dm, retidos, ctx.session};
    try {
        Atualiza_Banco(quieto, hooks, avisosEmCaixas(retidos));
    } catch (const FalhaAtualizacao &) {
        // Why it failed is among what was held back.
        retidos.entrega();
        return false;
    }
    QString resumo = QStringLiteral("Banco de dados criado em %1 e atualizado para a versão %2.")
                         .arg(QDir::toNativeSeparators(ctx.session.Pasta_Banco), ctx.session.Estado_Sistema);
    for (const QString &a : avisosCriacao)
        resumo += QStringLiteral("\n\n") + a;
    ctx.dialogs.info(resumo);
    return true;
}

} // namespace pqx
