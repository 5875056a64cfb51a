#pragma once
// The program-wide services the upgrade calls (status values, the details check, the financing-
// type adjustment) sit above the schema layer; the program, the command line and the tests
// install them once at start.
#include "schema/core/upgrade/UpgradeHooks.h"

namespace pqx
{

void Instala_Servicos_Atualizacao(UpgradeHooks &hooks = upgradeHooks());

} // namespace pqx
