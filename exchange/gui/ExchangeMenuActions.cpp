/*
 * Binds three menu codes to an action that builds the matching window on the stack and runs it
 * modally until it closes.
 */
#include "session/core/MenuActions.h"
#include "exchange/gui/TF_EXPORTA.h"
#include "exchange/gui/TF_IMP_PQX.h"
#include "exchange/gui/TF_Importa.h"

namespace
{
template <class Window> void open(pqx::AppContext &ctx, QWidget *parent)
{
    Window w(ctx, parent);
    w.exec();
}
} // namespace

PQXZEL_MENU_ACTION("ORCEXP", open<pqx::TF_EXPORTA>);
PQXZEL_MENU_ACTION("ORCIMP", open<pqx::TF_Importa>);
PQXZEL_MENU_ACTION("UTLIMP", open<pqx::TF_IMP_PQX>);
