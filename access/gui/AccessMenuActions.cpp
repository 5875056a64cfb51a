/*
 * Binds the menu keys CONUSU and CONSEN through PQXZEL_MENU_ACTION to functions that build each
 * access window on the stack and run it modally.
 */
#include "access/gui/TF_GASISPAS.h"
#include "access/gui/TF_GASISUSU.h"
#include "session/core/MenuActions.h"

namespace
{
// The window lives only for the duration of exec, so every opening starts with a fresh window.
void openUsers(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TF_GASISUSU w(ctx, parent);
    w.exec();
}

void openPassword(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TF_GASISPAS w(ctx, parent);
    w.exec();
}
} // namespace

PQXZEL_MENU_ACTION("CONUSU", openUsers);
PQXZEL_MENU_ACTION("CONSEN", openPassword);
