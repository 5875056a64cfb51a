/*
 * Finds the database folder from IB/BANCO and creates the first database when the key is absent
 * and no database file lies in the default folder. It then connects and runs the start-up upgrade.
 * Conexao_Inicial comes before Atualiza_Banco_Inicial and passes it criado and avisos. The
 * session's Pasta_Banco is set only after a successful connection, and the upgrade's summary reads
 * it.
 */
#include "app/core/Startup.h"
#include "base/OutputFile.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DataModule.h"
#include "schema/core/upgrade/Upgrade.h"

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
    // hasKey tells a missing key from an empty one; an empty one stays empty and makes
    // conectaPasta return false.
    if (!ini.hasKey(kSection, kKey)) return {defaultDataFolder(), true};
    return {ini.read(kSection, kKey), false};
}

bool conectaPasta(DataModule &dm, const QString &folder)
{
    if (folder.isEmpty()) return false;
    dm.Define_Pasta_Banco(folder);
    if (dm.Conecta_Banco()) return true;
    // The direct path failed, so the same folder is tried through a server on this machine.
    dm.Define_Pasta_Banco(QStringLiteral("localhost:") + folder);
    return dm.Conecta_Banco();
}

ConexaoInicial Conexao_Inicial(AppContext &ctx, IniFile &ini, const QString &templatePath)
{
    ConexaoInicial r;
    const PastaConfigurada cfg = lePastaConfigurada(ini);
    if (cfg.firstUse && !QFileInfo::exists(DataModule::databaseName(cfg.folder))) {
        // The folder is created readable by its owner only. When that fails nothing is created,
        // but the connection is still tried below.
        if (!OutputFile::createFolders(cfg.folder, OutputFile::Readers::OwnerOnly)) {
            r.avisos << Aviso{MsgKind::Error, QStringLiteral("Não foi possível criar a pasta ") + cfg.folder, {}};
        } else {
            try {
                for (const QString &a : Novo_Banco(ctx, cfg.folder, templatePath))
                    r.avisos << Aviso{MsgKind::Warning, a, {}};
                // This is set before the key is written, so a database created but not recorded
                // still counts as created. A Falha thrown by Novo_Banco leaves it false.
                r.criado = true;
                if (!ini.write(kSection, kKey, cfg.folder))
                    r.avisos << Aviso{MsgKind::Error, QStringLiteral("Erro na gravação do arquivo: ") + ini.path(), {}};
            } catch (const Falha &f) {
                r.avisos << Aviso{MsgKind::Error, f.message(), {}};
            }
        }
    }
    if (!conectaPasta(ctx.dm, cfg.folder)) return r;
    // Windows that need the database's folder read it here, as after the dialog.
    ctx.session.Pasta_Banco = cfg.folder;
    r.conectado = true;
    return r;
}

QList<Aviso> Atualiza_Banco_Inicial(AppContext &ctx, const UpgradeHooks &hooks, bool criadoAgora,
                                    const QList<Aviso> &avisosCriacao, const AvisosAtualizacao &avisar, bool *ok)
{
    if (ok) *ok = false;
    // A database that already held work gets each notice through avisar as the upgrade goes. When
    // the upgrade throws, ok stays false and nothing is returned.
    if (!criadoAgora) {
        try {
            Atualiza_Banco(ctx, hooks, avisar);
        } catch (const FalhaAtualizacao &) {
            return {}; // its notices, the cause among them, went to avisar as they came
        }
        if (ok) *ok = true;
        return {};
    }
    try {
        Atualiza_Banco(ctx, hooks);
    } catch (const FalhaAtualizacao &e) {
        // Why it failed is among the notices held back.
        return QList<Aviso>(e.parcial().avisos.cbegin(), e.parcial().avisos.cend());
    }
    // The folder is shown with the platform's separators, and each creation notice follows after a
    // blank line.
    QString resumo = QStringLiteral("Banco de dados criado em %1 e atualizado para a versão %2.")
                         .arg(QDir::toNativeSeparators(ctx.session.Pasta_Banco), ctx.session.Estado_Sistema);
    for (const Aviso &a : avisosCriacao)
        resumo += QStringLiteral("\n\n") + a.texto;
    if (ok) *ok = true;
    return {Aviso{MsgKind::Information, resumo, {}}};
}

} // namespace pqx
