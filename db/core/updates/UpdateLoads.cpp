/*
 * Gives the update routines their folder, the program folder, and a set of loaders that each
 * return true at once without touching the context or their arguments, so a caller that tests the
 * result always goes on; Tabunif_Quantidade answers a fixed count.
 */
#include "db/core/updates/UpdateLoads.h"

#include "app/core/IniFile.h"

namespace pqx
{

// Placeholders until the loaders land.
QString updateFolder() { return programFolder(); }
bool Insere_Tabunif(AppContext &) { return true; }
int Tabunif_Quantidade() { return 4149; }
bool Desempacota(AppContext &, const QString &) { return true; }
bool Carrega_Complemento_Inicial(AppContext &, const QString &) { return true; }
bool Carrega_Complemento_UF(AppContext &, const QString &, const QString &) { return true; }
bool Carrega_Incremento_Estab(AppContext &, const QString &, const QString &) { return true; }
bool Carrega_Proc_Incremento(AppContext &, const QString &) { return true; }
bool Insere_Complemento_3_01_A(AppContext &) { return true; }
bool Altera_Complemento_3_02_A(AppContext &) { return true; }
bool Altera_Complemento_3_03_A(AppContext &) { return true; }
bool Corrige_Incremento_Estab_4_03_D(AppContext &) { return true; }

} // namespace pqx
