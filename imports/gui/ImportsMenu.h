#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The import windows and the consistency of local values of the main menu.
void registerImportsMenu(MenuActions &menus);

// The consistency of local values of competence cmp with its messages (the menu item and the
// values window): the failure, or the closing message, the log's failure, the passes over the
// programming and where the log lies.
void Mostra_Consistencia_Valores(AppContext &ctx, const QString &cmp);

} // namespace pqx
