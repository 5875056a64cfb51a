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
    hooks.adjustFinancingType = [](AppContext &ctx) { return bool(Ajusta_Tipo_Financ_No_S_IPU(ctx)); };
    return hooks;
}

} // namespace pqx
