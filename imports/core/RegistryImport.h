#pragma once
// Import of the establishment registry's text files (VMUX export) and the professionals of
// contracted providers into the working competence, in one transaction committed at the end.
#include "imports/core/ArquivosRegistro.h"
#include "imports/core/KitImport.h"

namespace pqx
{

// The files are of another competence than the working one.
class CompetenciaRegistroDiferente : public Falha
{
public:
    using Falha::Falha;
};

// The whole import, committed once at its end. A failure throws and writes nothing: Falha (no
// working competence, a file missing), CompetenciaRegistroDiferente, ImportError (a damaged
// file), DbError, Cancelado. Returns which road the rows took (for the log).
QString Importa_Registro_RZOL(AppContext &ctx, const QString &folder, ImportGauges gauges);

} // namespace pqx
