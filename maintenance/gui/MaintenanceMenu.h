#pragma once
#include "schema/core/upgrade/UpgradeHooks.h"

namespace pqx
{

// Puts the backup window (offerBackup), the rollover window (openRollover), the kit import
// (importNationalTables) and the conversion to the unified table into the upgrade's hooks; the
// program calls it once before the start-up runs the upgrade.
void Registra_Janelas_Manutencao_Upgrade(UpgradeHooks &hooks = upgradeHooks());

} // namespace pqx
