// The windows the schema upgrade opens, plugged into its hooks when the window layer is linked.
#include "db/core/upgrade/UpgradeHooks.h"
#include "maintenance/gui/TFALT_CMP.h"
#include "maintenance/gui/TFRM_BACKUP_RESTORE.h"

#include <QApplication>

namespace pqx
{
namespace
{

struct UpgradeWindows {
    UpgradeWindows()
    {
        UpgradeHooks &h = upgradeHooks();
        h.offerBackup = [](AppContext &ctx) { Mostra_Backup(ctx, QApplication::activeWindow()); };
        h.openRollover = [](AppContext &ctx) {
            TFALT_CMP w(ctx, QApplication::activeWindow());
            w.exec();
        };
    }
};

const UpgradeWindows registrar;

} // namespace
} // namespace pqx
