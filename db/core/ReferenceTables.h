#pragma once
// A count of the changes to the reference tables (procedure tables, registry, values). Every
// writer of those tables bumps it after its commit, whatever its layer (the upgrade's loads, the
// imports, the rollover, a restore); caches built over the tables drop what they hold when it moved.
#include <QtGlobal>

namespace pqx
{

void Tabelas_Referencia_Alteradas();
quint64 Geracao_Tabelas_Referencia();

} // namespace pqx
