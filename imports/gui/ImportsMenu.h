#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The import windows and the consistency of local values of the main menu.
void registerImportsMenu(MenuActions &menus);

} // namespace pqx
