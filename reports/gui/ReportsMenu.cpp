/*
 * Registers the report dialogs and two text viewers under their menu item names. The three report
 * dialogs are added by type as modal windows. The viewers are added through lambdas that build and
 * run each viewer with the application's dialogs.
 */
#include "reports/gui/ReportsMenu.h"
#include "reports/gui/TF_REL_LimFin.h"
#include "reports/gui/TF_Rel_Acomp.h"
#include "reports/gui/TF_Rel_Espelho.h"
#include "session/core/Relatorio.h"
#include "ui/gui/TextViewers.h"

namespace pqx
{

void registerReportsMenu(MenuActions &menus)
{
    menus.addModal<TF_REL_LimFin>(QStringLiteral("RELLFP"));
    menus.addModal<TF_Rel_Espelho>(QStringLiteral("RELESP"));
    menus.addModal<TF_Rel_Acomp>(QStringLiteral("RELACO"));
    menus.add(QStringLiteral("LEIAME1"), [](AppContext &ctx, QWidget *parent) {
        TFRM_LEIAME w(ctx.dialogs, parent);
        w.exec();
    });
    menus.add(QStringLiteral("LerArquivotexto1"), [](AppContext &ctx, QWidget *parent) {
        // Opens where the program writes its report files.
        TF_LER_ARQ w(ctx.dialogs, parent, Pasta_Relatorios());
        w.exec();
    });
}

} // namespace pqx
