#pragma once
// The program-wide services the upgrade calls (status values, the details check, the financing-
// type adjustment) sit above the schema layer; whoever runs the upgrade starts from these.
#include "schema/core/upgrade/UpgradeHooks.h"

namespace pqx
{

// Hooks with refreshSessionValues, verifyDetails and adjustFinancingType filled; no window.
UpgradeHooks upgradeServices();

} // namespace pqx
