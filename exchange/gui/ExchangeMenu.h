#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The programming exchange windows and the export to KWT of the main menu.
void registerExchangeMenu(MenuActions &menus);

} // namespace pqx
