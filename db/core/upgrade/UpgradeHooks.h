#pragma once
// Windows the upgrade opens. The upgrade itself never includes a widget: the window layer
// registers these at start (upgradeHooks()), the command line and tests pass their own.
#include "app/core/Session.h"

#include <functional>

namespace pqx
{

struct UpgradeHooks {
    // Backup and restore window, modal; the user may back up or just close it.
    std::function<void(AppContext &)> offerBackup;
    // Status bar after the upgrade changed the table version or the competence.
    std::function<void(AppContext &)> refreshStatus;
    // The move to the unified procedure table: rollover to 200801, national-tables import,
    // conversion of the stored programming. Left empty while a build has no such window.
    std::function<void(AppContext &)> openRollover;
    std::function<void(AppContext &)> importNationalTables;
    std::function<void(AppContext &)> convertToUnifiedTable;
};

// Hooks used by Atualiza_Banco(ctx); filled once by the window layer before the start-up runs.
UpgradeHooks &upgradeHooks();

} // namespace pqx
