#pragma once
#include "schema/core/upgrade/UpgradeHooks.h"
#include "session/core/MenuActions.h"

namespace pqx
{

// The rollover, backup, consistency, corrections and table comparison of the main menu.
void registerMaintenanceMenu(MenuActions &menus);

// The windows the upgrade opens when it asks: the backup (offerBackup), the rollover
// (openRollover), the kit import (importNationalTables) and the conversion to the unified table.
void registerUpgradeWindows(UpgradeHooks &hooks);

} // namespace pqx
