#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The manager profile, the financial limits, the local values, the values file and the copy of
// federal values of the main menu.
void registerValuesMenu(MenuActions &menus);

} // namespace pqx
