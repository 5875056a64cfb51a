#pragma once
// Pieces of the consistency check shared by its source files.
#include "base/Falha.h"
#include "maintenance/core/Consistencia.h"

namespace pqx
{

class Transaction;

// The local values of competence cmp (and the federal complement of the other municipalities of
// the installation's federal unit), each failed rule appended as a values finding.
void Consiste_VPA(AppContext &ctx, Transaction &tr, Progress &progress, const QString &cmp, ListaAchados &out);

} // namespace pqx
