// Menu items of the application shell itself.
#include "app/gui/MenuActions.h"
#include "app/gui/TDir_param.h"
#include "app/gui/TF_CeAbout.h"

namespace pqx
{
namespace
{

void bancoDeDados(AppContext &ctx, QWidget *parent)
{
    TDir_param dlg(ctx, parent);
    dlg.exec();
}

void sobre(AppContext &ctx, QWidget *parent)
{
    TF_CeAbout box(ctx.session, parent);
    box.exec();
}

void sair(AppContext &, QWidget *parent)
{
    if (parent) parent->window()->close();
}

} // namespace

PQXZEL_MENU_ACTION("UTLBCO", bancoDeDados);
PQXZEL_MENU_ACTION("SobreoSistema1", sobre);
PQXZEL_MENU_ACTION("Sair1", sair);

} // namespace pqx
