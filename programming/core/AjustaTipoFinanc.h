#pragma once
// Programming rows left without a valid financing type ("0" when the procedure table gave none,
// "E") move to the type their procedure's financing code now gives, by the programming rules:
// single procedures only, never the ones whose type is a choice of the user (CNRAC, elective,
// conditioned rules), never onto an item that already exists. Changes are logged to PAxIPU.TXT.
#include "base/Session.h"

namespace pqx
{

struct UpgradeHooks;

// True on success (nothing to move included); the database is left as it was on failure.
bool Ajusta_Tipo_Financ_No_S_IPU(AppContext &ctx);

// Lets the upgrade run the adjustment after its chain.
void Registra_Ajuste_Tipo_Financ(UpgradeHooks &hooks);

} // namespace pqx
