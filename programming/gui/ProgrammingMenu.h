#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The programming editor and the consultation of an establishment of the main menu.
void registerProgrammingMenu(MenuActions &menus);

} // namespace pqx
