#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The import windows of the main menu.
void registerImportsMenu(MenuActions &menus);

} // namespace pqx
