// Main-menu items of the import windows.
#include "imports/gui/ImportsMenu.h"
#include "imports/gui/TFImp_KWT.h"

namespace pqx
{

void registerImportsMenu(MenuActions &menus)
{
    menus.addModal<TFImp_KWT>(QStringLiteral("UTLKWT"));
    menus.addModal<TFImp_SRZOL>(QStringLiteral("UTLCNS"));
}

} // namespace pqx
