// The report and text viewer items of the main menu.
#include "session/core/MenuActions.h"
#include "session/core/Relatorio.h"
#include "reports/gui/TF_REL_LimFin.h"
#include "reports/gui/TF_Rel_Acomp.h"
#include "reports/gui/TF_Rel_Espelho.h"
#include "ui/gui/TextViewers.h"

namespace
{

void openLimFin(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TF_REL_LimFin w(ctx, parent);
    w.exec();
}

void openEspelho(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TF_Rel_Espelho w(ctx, parent);
    w.exec();
}

void openAcomp(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TF_Rel_Acomp w(ctx, parent);
    w.exec();
}

void openLeiame(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TFRM_LEIAME w(ctx.dialogs, parent);
    w.exec();
}

void openLerArquivo(pqx::AppContext &ctx, QWidget *parent)
{
    // Opens where the program writes its report files.
    pqx::TF_LER_ARQ w(ctx.dialogs, parent, pqx::Pasta_Relatorios());
    w.exec();
}

} // namespace

PQXZEL_MENU_ACTION("RELLFP", openLimFin);
PQXZEL_MENU_ACTION("RELESP", openEspelho);
PQXZEL_MENU_ACTION("RELACO", openAcomp);
PQXZEL_MENU_ACTION("LEIAME1", openLeiame);
PQXZEL_MENU_ACTION("LerArquivotexto1", openLerArquivo);
