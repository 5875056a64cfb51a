#pragma once
// Conversion of the programming of 200801 from the seven-character procedure codes to the
// unified table's nine characters (S_DEPARA), with the unit values of the new codes, and the mark
// "2.00.A" in CTR_TAB. Each step commits; a failing step is rolled back and the ones after it are
// skipped, so the programming stays as it was until the consolidation commits.
#include "base/Session.h"
#include "ui/core/Aviso.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QList>

namespace pqx
{

struct ResultadoConversao {
    bool ok = false; // every step succeeded, or there was nothing to convert
    // What the user is told, in the order it happened: a failed step, a report that could not be
    // written, nothing to convert, and the ending.
    QList<Aviso> avisos;
};

// Runs the steps (without the opening warning and backup, which belong to the window); the
// caller shows the notices.
ResultadoConversao Converte_Tabela_Unificada(AppContext &ctx, Progress &progress);

// Unified code of an old code: "F" without a S_DEPARA row, the first nine characters of DESTINO
// with exactly one, "G" with more than one.
QString Codigo_Unificado(const QStringList &destinos);

} // namespace pqx
