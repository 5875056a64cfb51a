#include "maintenance/core/UpgradeServices.h"
#include "programming/core/RecalculaProgramacao.h"
#include "session/core/StatusValues.h"

namespace pqx
{

UpgradeHooks upgradeServices()
{
    UpgradeHooks hooks;
    hooks.refreshSessionValues = [](AppContext &ctx) { Muda_Label_CMP(ctx); };
    hooks.verifyDetails = [](AppContext &ctx) {
        const DetalhesCmp d = Verifica_Detalhes_CMP(ctx);
        return d.aviso ? QList<Aviso>{*d.aviso} : QList<Aviso>{};
    };
    hooks.adjustFinancingType = [](AppContext &ctx, QList<Aviso> &avisos) {
        ResultadoPasso r = Ajusta_Tipo_Financ_No_S_IPU(ctx);
        avisos += r.avisos;
        return bool(r);
    };
    return hooks;
}

} // namespace pqx
