#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The reports and the text viewers of the main menu.
void registerReportsMenu(MenuActions &menus);

} // namespace pqx
