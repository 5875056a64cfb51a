#include "db/core/upgrade/Upgrade.h"

namespace pqx {

// Placeholder until the upgrade steps land.
bool Atualiza_Banco(AppContext &) { return true; }

} // namespace pqx
