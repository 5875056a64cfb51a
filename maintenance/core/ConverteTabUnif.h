#pragma once
// Conversion of the programming of 200801 from the seven-character procedure codes to the
// unified table's nine characters (S_DEPARA), with the unit values of the new codes, and the mark
// "2.00.A" in CTR_TAB. Each step commits; a failing step is rolled back and the ones after it are
// skipped, so the programming stays as it was until the consolidation commits.
#include "base/Session.h"
#include "ui/core/Progress.h"

namespace pqx
{

// Runs the steps and their messages (without the opening warning and backup, which belong to
// the window). True when every step succeeded or there was nothing to convert.
bool Converte_Tabela_Unificada(AppContext &ctx, Progress &progress);

// Unified code of an old code: "F" without a S_DEPARA row, the first nine characters of DESTINO
// with exactly one, "G" with more than one.
QString Codigo_Unificado(const QStringList &destinos);

} // namespace pqx
