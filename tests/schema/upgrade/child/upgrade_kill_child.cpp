// Runs the upgrade of the database in a folder and kills itself with SIGKILL at one step boundary:
// after the n-th step that went through, or (n = 0) just before the upgraded copy would take the
// database's place. The folder's update files and configuration come from the environment.
#include "maintenance/core/UpgradeServices.h"
#include "schema/core/upgrade/Upgrade.h"
#include "tests/support/TestDb.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdlib>

using namespace pqx;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const int n = std::atoi(argv[2]);
    DataModule dm(test::credentials());
    dm.Define_Pasta_Banco(QString::fromLocal8Bit(argv[1]));
    if (!dm.Conecta_Banco()) return 3;
    ScriptedDialogs dialogs;
    Session session;
    AppContext ctx{dm, dialogs, session};
    UpgradeHooks hooks = upgradeServices();
    int steps = 0;
    hooks.afterStep = [&](AppContext &, const QString &) {
        if (++steps == n) std::raise(SIGKILL);
    };
    hooks.beforePutInPlace = [&](AppContext &) {
        if (n == 0) std::raise(SIGKILL);
    };
    try {
        Atualiza_Banco(ctx, hooks);
    } catch (const FalhaAtualizacao &) {
        return 4;
    }
    return 0;
}
