#pragma once
#include "session/core/MenuActions.h"

namespace pqx
{

// The national-table browses, the database folder, the about box and "Sair" of the main menu.
void registerAppMenu(MenuActions &menus);

// Every item of the main menu, each subsystem's and the shell's.
MenuActions programMenu();

} // namespace pqx
