#pragma once
#include "base/Session.h"

namespace pqx
{

// Moves programming rows of type "0"/"E" to the type their procedure's financing code gives.
// Run by the upgrade after every start (through UpgradeHooks::adjustFinancingType).
bool Ajusta_Tipo_Financ_No_S_IPU(AppContext &ctx);

} // namespace pqx
