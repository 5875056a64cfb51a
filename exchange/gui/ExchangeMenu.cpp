/*
 * Registers the four exchange windows as modal menu actions, each under the menu code given with
 * its window type.
 */
#include "exchange/gui/ExchangeMenu.h"
#include "exchange/gui/TF_EXPORTA.h"
#include "exchange/gui/TF_EXP_PQX.h"
#include "exchange/gui/TF_IMP_PQX.h"
#include "exchange/gui/TF_Importa.h"

namespace pqx
{

void registerExchangeMenu(MenuActions &menus)
{
    menus.addModal<TF_EXPORTA>(QStringLiteral("ORCEXP"));
    menus.addModal<TF_Importa>(QStringLiteral("ORCIMP"));
    menus.addModal<TF_IMP_PQX>(QStringLiteral("UTLIMP"));
    menus.addModal<TF_EXP_PQX>(QStringLiteral("ORCKWT"));
}

} // namespace pqx
