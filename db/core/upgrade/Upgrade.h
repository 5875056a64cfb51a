#pragma once
#include "app/core/Session.h"

namespace pqx {

// Brings the open database to the current table version; false when the upgrade failed and the
// program must end. Questions and messages go through ctx.dialogs.
bool Atualiza_Banco(AppContext &ctx);

} // namespace pqx
