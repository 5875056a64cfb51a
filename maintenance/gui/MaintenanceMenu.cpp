/*
 * Binds the maintenance menu keys to their dialogs and gives the upgrade hooks functions that open
 * the backup, rollover, kit import and unified-table conversion windows. Each of these blocks
 * until its window closes and reports nothing back.
 */
#include "maintenance/gui/MaintenanceMenu.h"
#include "imports/gui/TFImp_KWT.h"
#include "maintenance/gui/TFALT_CMP.h"
#include "maintenance/gui/TFRM_BACKUP_RESTORE.h"
#include "maintenance/gui/TFRM_CONVERTE_TABUNIF.h"
#include "maintenance/gui/TF_COMP_S_PA.h"
#include "maintenance/gui/TF_Consistencia.h"
#include "maintenance/gui/TF_Correcoes.h"
#include "maintenance/gui/TF_Exclui_Estab_sem_PQX.h"

#include <QApplication>

namespace pqx
{

void registerMaintenanceMenu(MenuActions &menus)
{
    menus.addModal<TFALT_CMP>(QStringLiteral("UTLCMP"));
    menus.add(QStringLiteral("UTLBKP"), Mostra_Backup);
    menus.add(QStringLiteral("UTLCONS"), Mostra_Consistencia);
    // These keys are also bound through PQXZEL_MENU_ACTION in CorrectionsMenu.cpp, so a renamed
    // key must change in both places.
    menus.addModal<TF_Exclui_Estab_sem_PQX>(QStringLiteral("UTLEXC"));
    menus.addModal<TF_CORRIGE_TPFIN_NO_IPU>(QStringLiteral("UTLCOR"));
    menus.addModal<TFExclui_proced_inexistentes>(QStringLiteral("UTLEPR"));
    menus.addModal<TF_CORRIGE_NVZERO_NO_IPU>(QStringLiteral("UTLNVL"));
    menus.addModal<TF_COMP_S_PA>(
        QStringLiteral("COMPARATIVOENTRETABELADEPROCEDIMENTODESTACOMPETENCIAEDACOMPETENCIAANTERIOR1"));
}

void registerUpgradeWindows(UpgradeHooks &h)
{
    // QApplication::activeWindow() returns null when no window is active, and the dialog then
    // opens as a top-level window.
    h.offerBackup = [](AppContext &ctx) { Mostra_Backup(ctx, QApplication::activeWindow()); };
    h.openRollover = [](AppContext &ctx) {
        TFALT_CMP w(ctx, QApplication::activeWindow());
        w.exec();
    };
    // The "2.00.A" road: the kit import window, then the conversion of the stored programming.
    h.importNationalTables = [](AppContext &ctx) {
        TFImp_KWT w(ctx, QApplication::activeWindow());
        w.exec();
    };
    h.convertToUnifiedTable = [](AppContext &ctx) {
        Mostra_Conversao_Tabela_Unificada(ctx, QApplication::activeWindow());
    };
}

} // namespace pqx
