// Main-menu items of the maintenance windows. The main window refreshes the status bar and runs
// its details gate after the rollover.
#include "app/gui/MenuActions.h"
#include "maintenance/gui/TFALT_CMP.h"
#include "maintenance/gui/TFRM_BACKUP_RESTORE.h"

namespace pqx
{
namespace
{

void abreAlteraCompetencia(AppContext &ctx, QWidget *parent)
{
    TFALT_CMP w(ctx, parent);
    w.exec();
}

void abreBackup(AppContext &ctx, QWidget *parent) { Mostra_Backup(ctx, parent); }

} // namespace

PQXZEL_MENU_ACTION("UTLCMP", abreAlteraCompetencia);
PQXZEL_MENU_ACTION("UTLBKP", abreBackup);

} // namespace pqx
