#pragma once
// Import of the establishment registry's text files (VMUX export) and the professionals of
// contracted providers into the working competence, in one transaction committed at the end.
#include "imports/core/ArquivosRegistro.h"
#include "imports/core/KitImport.h"

namespace pqx
{

// The whole import with its messages ("Importação Concluida!" at the end). True on success.
// recusada: set when the files are of another competence.
bool Importa_Registro_RZOL(AppContext &ctx, const QString &folder, ImportGauges gauges, bool *recusada = nullptr);

} // namespace pqx
