// upgrade: brings the database to the current table version, as the start-up does after the login.
#include "cli/Cli.h"
#include "db/core/upgrade/Upgrade.h"

namespace pqx::cli
{

static int runUpgrade(Env &env)
{
    // The start-up runs the upgrade for whichever user logged in.
    if (!env.open()) return 1;
    AppContext ctx = env.ctx();
    const bool ok = Atualiza_Banco(ctx);
    env.out << "Estado_Sistema: " << env.session.Estado_Sistema << Qt::endl;
    if (!ok) {
        env.dialogs.error(QStringLiteral("Problemas para Atualizar Banco de Dados\nO programa será finalizado"));
        return 1;
    }
    return 0;
}

PQXZEL_CLI_COMMAND("upgrade", "", runUpgrade);

} // namespace pqx::cli
