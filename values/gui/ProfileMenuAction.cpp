/*
 * Registers menu action CONGES, which shows TF_Cad_Gestor modally; the dialog exists only during
 * exec.
 */
#include "session/core/MenuActions.h"
#include "values/gui/TF_Cad_Gestor.h"

namespace
{
void openProfile(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TF_Cad_Gestor w(ctx, parent);
    w.exec();
}
} // namespace

PQXZEL_MENU_ACTION("CONGES", openProfile);
