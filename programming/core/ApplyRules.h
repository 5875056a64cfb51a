#pragma once
// The batch routines that rewrite the stored unit values and increments of a whole competence.
// Called by the kit import, the programming file import, the export to KWT, the values window
// and the command line.
#include "base/Money.h"

#include <QString>

namespace pqx
{

struct AppContext;
class RuleSource;

// Unit and budget values from the local table (national table for FAEC up to 201509).
// False when it stopped on a lock or reported an error.
bool Aplica_Valores_Locais(AppContext &ctx, const QString &cmp);

// Increment percentage of one single-procedure item (IPU_TPFIN "1", "2", "3"); the establishment
// increment of estab must be loaded (Carrega_Incremento_Estabelecimento).
Money Percentual_Incremento_Item(RuleSource &rules, const QString &tpfin, const QString &code, const QString &estab,
                                 const QString &cmp);

// Increment percentage, increment value and total of every single-procedure item of the competence.
// rules: the road to use (a RulesCache of its own when null).
bool Aplica_Incrementos(AppContext &ctx, const QString &cmp, RuleSource *rules = nullptr);

// Whether the increments pass selects a stored code (VARCHAR) as a single procedure: the test of
// its SQL, for writers that store an item as the pass would leave it.
bool Procedimento_Dos_Incrementos(const QString &pa);

// The two messages shown when the programming rows are held by another user.
void Mostra_Bloqueio_Programacao(AppContext &ctx);

inline const QString MSG_ERRO_VALORES_PAB_MAC =
    QStringLiteral("Problemas ao Aplicar a Tabela Local de Valores na PQX - PAB e MAC");
inline const QString MSG_ERRO_VALORES_FAEC =
    QStringLiteral("Problemas ao Aplicar a Tabela Local de Valores na PQX - FAEC");
inline const QString MSG_ERRO_INCREMENTOS = QStringLiteral("Problemas ao Aplicar Incrementos na PQX");

} // namespace pqx
