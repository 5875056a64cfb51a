#pragma once
// Local values of an old competence (before 201208) taken from the outpatient system's
// S_VPA.DBF.
#include "base/Session.h"

#include <QString>

namespace pqx
{

class Progress;
struct ResultadoRecalculo;

// The file of the folder: "S_VPA.DBF" (any letter case).
QString Arquivo_S_VPA(const QString &folder);

// Locks the competence, writes the records of the competence found in the folder's S_VPA.DBF
// over the stored ones in one transaction, then checks them against the national table and
// re-prices the programming. Messages through the dialogs; false when nothing was stored.
// *recalculo (when given) tells what the passes over the stored programming did.
bool Importa_S_VPA(AppContext &ctx, const QString &competencia, const QString &folder, Progress &progress,
                   ResultadoRecalculo *recalculo = nullptr);

} // namespace pqx
