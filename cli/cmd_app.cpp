// The application shell on the command line: the status values of the control record as info
// lines, and the menu items a user may use.
#include "access/core/Permissions.h"
#include "session/core/MenuTree.h"
#include "session/core/StatusValues.h"
#include "cli/Cli.h"
#include "cli/Info.h"

namespace pqx::cli
{
namespace
{

struct LoadStatus {
    LoadStatus()
    {
        addAfterConnectHook([](Env &env) {
            AppContext ctx = env.ctx();
            Muda_Label_CMP(ctx);
            env.session.Versao_BDKWT = Descricao_Versao_BDKWT(ctx);
        });
    }
} loadStatus;

InfoRegistrar i1(10, "Competencia_Atual", [](Env &e) { return e.session.Competencia_Atual; });
InfoRegistrar i2(20, "Estado_Sistema", [](Env &e) { return e.session.Estado_Sistema; });
InfoRegistrar i3(30, "Tipo_Gestao", [](Env &e) { return e.session.Tipo_Gestao; });
InfoRegistrar i4(40, "Municipio_Instalacao", [](Env &e) { return e.session.Municipio_Instalacao; });
InfoRegistrar i5(50, "Versao_Sistema", [](Env &e) { return e.session.Versao_Sistema; });
InfoRegistrar i6(60, "Condicao_Gestao", [](Env &e) { return e.session.Condicao_Gestao; });
InfoRegistrar i7(70, "Competencia_Corte_Compl", [](Env &e) { return e.session.Competencia_Corte_Compl; });
InfoRegistrar i8(80, "Versao_BDKWT", [](Env &e) { return e.session.Versao_BDKWT; });

int runMenus(Env &env)
{
    if (!env.open()) return 1;
    const Permissions perms = Permissions::load(env.dm->tx(), env.session.LM_USERNAME);
    for (const QString &name : allowedMenuItems(perms, env.session))
        env.out << name << Qt::endl;
    return 0;
}

} // namespace

PQXZEL_CLI_COMMAND("menus", "", runMenus);

} // namespace pqx::cli
