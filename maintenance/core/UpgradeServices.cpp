#include "maintenance/core/UpgradeServices.h"
#include "programming/core/RecalculaProgramacao.h"
#include "session/core/StatusValues.h"

namespace pqx
{

UpgradeHooks upgradeServices()
{
    UpgradeHooks hooks;
    hooks.refreshSessionValues = [](AppContext &ctx) { Muda_Label_CMP(ctx); };
    hooks.verifyDetails = [](AppContext &ctx) { return Verifica_Detalhes_CMP(ctx); };
    hooks.adjustFinancingType = [](AppContext &ctx) {
        // The upgrade hands the adjustment a context whose dialogs turn messages into its notices.
        const ResultadoPasso r = Ajusta_Tipo_Financ_No_S_IPU(ctx);
        mostra(ctx.dialogs, r.avisos);
        return bool(r);
    };
    return hooks;
}

} // namespace pqx
