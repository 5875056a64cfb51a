// Main-menu items of the maintenance windows, and the same windows for the schema upgrade. The
// main window refreshes the status bar and runs its details gate after the rollover.
#include "maintenance/gui/MaintenanceMenu.h"
#include "session/core/MenuActions.h"
#include "schema/core/upgrade/UpgradeHooks.h"
#include "imports/gui/TFImp_KWT.h"
#include "maintenance/gui/TFALT_CMP.h"
#include "maintenance/gui/TFRM_CONVERTE_TABUNIF.h"
#include "maintenance/gui/TFRM_BACKUP_RESTORE.h"

#include <QApplication>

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

void Registra_Janelas_Manutencao_Upgrade(UpgradeHooks &h)
{
    h.offerBackup = [](AppContext &ctx) { abreBackup(ctx, QApplication::activeWindow()); };
    h.openRollover = [](AppContext &ctx) { abreAlteraCompetencia(ctx, QApplication::activeWindow()); };
    // The "2.00.A" road: the kit import window, then the conversion of the stored programming.
    h.importNationalTables = [](AppContext &ctx) {
        TFImp_KWT w(ctx, QApplication::activeWindow());
        w.exec();
    };
    h.convertToUnifiedTable = [](AppContext &ctx) { Mostra_Conversao_Tabela_Unificada(ctx, QApplication::activeWindow()); };
}

} // namespace pqx
