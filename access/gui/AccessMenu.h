#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The user administration and the password change of the main menu.
void registerAccessMenu(MenuActions &menus);

} // namespace pqx
