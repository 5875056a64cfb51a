/*
 * Registers the user administration and password change windows as modal entries of the menu keys
 * CONUSU and CONSEN.
 */
#include "access/gui/AccessMenu.h"
#include "access/gui/TF_GASISPAS.h"
#include "access/gui/TF_GASISUSU.h"

namespace pqx
{

void registerAccessMenu(MenuActions &menus)
{
    menus.addModal<TF_GASISUSU>(QStringLiteral("CONUSU"));
    menus.addModal<TF_GASISPAS>(QStringLiteral("CONSEN"));
}

} // namespace pqx
