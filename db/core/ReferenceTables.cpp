#include "db/core/ReferenceTables.h"

#include <atomic>

namespace pqx
{

namespace
{
std::atomic<quint64> g_generation{1};
}

void Tabelas_Referencia_Alteradas() { ++g_generation; }
quint64 Geracao_Tabelas_Referencia() { return g_generation.load(); }

} // namespace pqx
