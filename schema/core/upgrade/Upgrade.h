#pragma once
#include "base/Session.h"
#include "schema/core/upgrade/UpgradeHooks.h"

#include <QString>
#include <QStringList>

namespace pqx
{

// Table version reached by the last step of the chain.
inline const QString kVersaoTabelaAtual = QStringLiteral("5.00.A");

// Brings the open database to the current table version; false when the upgrade failed and the
// program must end. Questions and messages go through ctx.dialogs; what it calls above the schema
// is in hooks (an empty one is skipped).
bool Atualiza_Banco(AppContext &ctx, const UpgradeHooks &hooks);

} // namespace pqx
