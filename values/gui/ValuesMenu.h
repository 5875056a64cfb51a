#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The manager profile, the financial limits, the local values, the values file, the copy of
// federal values and the consistency of local values of the main menu.
void registerValuesMenu(MenuActions &menus);

// The consistency of local values of competence cmp with its messages (the menu item and the
// values window): the failure, or the closing message, the log's failure, the passes over the
// programming and where the log lies.
void Mostra_Consistencia_Valores(AppContext &ctx, const QString &cmp);

} // namespace pqx
