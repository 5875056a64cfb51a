#include "programming/gui/ProgrammingMenu.h"
#include "programming/gui/TF_CAD_FCO.h"
#include "programming/gui/TF_CONS_UPS.h"

namespace pqx
{

void registerProgrammingMenu(MenuActions &menus)
{
    menus.addModal<TF_CAD_FCO>(QStringLiteral("ORCCAD"));
    menus.addModal<TF_CONS_UPS>(QStringLiteral("HLPCONUPS"));
}

} // namespace pqx
