// upgrade: brings the database to the current table version, as the start-up does after the login.
// "--kit FOLDER" is the kit the move to the unified table imports when it asks for the national
// tables; the conversion of the programming then runs without a window.
#include "cli/Cli.h"
#include "db/core/StopSignals.h"
#include "imports/core/KitImport.h"
#include "maintenance/core/ConverteTabUnif.h"
#include "maintenance/core/Rollover.h"
#include "maintenance/core/UpgradeServices.h"
#include "schema/core/upgrade/Upgrade.h"

#include <QDir>

namespace pqx::cli
{

static int runUpgrade(Env &env)
{
    const QString kit = env.option(QStringLiteral("--kit"));
    // The start-up runs the upgrade for whichever user logged in.
    if (!env.open()) return Failed;
    AppContext ctx = env.ctx();
    UpgradeHooks hooks = upgradeServices();
    if (!kit.isEmpty()) {
        const QString folder = QDir(kit).absolutePath();
        hooks.openRollover = [](AppContext &c) {
            const RolloverResult r = Altera_Competencia(c, QStringLiteral("2008"), 1, true);
            if (r != RolloverResult::Done) c.dialogs.info(Texto_Recusa_Competencia(r));
        };
        // The upgrade then looks at the tables itself; the import says how it ended.
        hooks.importNationalTables = [folder, &env](AppContext &c) { importaKit(env, c, folder); };
        hooks.convertToUnifiedTable = [](AppContext &c) {
            TextProgress p;
            mostra(c.dialogs, Converte_Tabela_Unificada(c, p).avisos);
        };
    }
    // The notices are read at the end: the ending, then what the steps done ask the user to do
    // (a later run does not say it again).
    const auto pedidos = [&env](const ResultadoAtualizacao &r) {
        if (r.passos.isEmpty()) return;
        for (const QString &p : r.pedidos())
            env.out << "Aviso: " << p << Qt::endl;
    };
    ResultadoAtualizacao r;
    try {
        r = Atualiza_Banco(ctx, hooks);
    } catch (const FalhaAtualizacao &f) {
        falhou(env, f);
        pedidos(f.parcial());
        return Sinal_Recebido() ? statusCancelado() : Failed;
    }
    if (!r.passoFalho.isEmpty()) {
        // The later steps wait for the next run.
        env.err << "Erro: " << r.passoFalho << Qt::endl;
        pedidos(r);
        return Sinal_Recebido() ? statusCancelado() : Failed;
    }
    if (r.versaoAntes == r.versaoDepois)
        env.out << "Banco de dados já está na versão " << r.versaoDepois << "." << Qt::endl;
    else
        env.out << "Banco de dados atualizado da versão " << r.versaoAntes << " para a versão " << r.versaoDepois << "."
                << Qt::endl;
    for (const QString &p : r.pedidos())
        env.out << "Aviso: " << p << Qt::endl;
    return Done;
}

void addUpgradeCommands(Commands &c)
{
    c.add(QStringLiteral("upgrade"), QStringLiteral("[--kit PASTA]"),
          QStringLiteral("leva o banco à versão atual das tabelas, como o início do programa"), runUpgrade)
        .option(QStringLiteral("kit"), QStringLiteral("PASTA"),
                QStringLiteral("o kit que a passagem à tabela unificada importa quando pede"))
        .withSafetyCopy();
}

} // namespace pqx::cli
