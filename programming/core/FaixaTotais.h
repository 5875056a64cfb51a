#pragma once
// The range check of the programming's totals that a writer of values makes inside its unit of
// work, before it commits: part of the programming store (ArmazemProgramacao.h), beside the passes
// it mirrors (RecalculaProgramacao.cpp).
#include "programming/core/ArmazemProgramacao.h"

#include <QString>
#include <optional>

namespace pqx
{

class RuleSource;
class Transaction;

// The first priced item (by establishment and code) whose increment value or total, as the
// increments pass would compute them over the value of fonte with the percentage rules give, would
// not fit the amount columns: its message; nullopt when all fit. rules reads in tr. Throws DbError.
std::optional<QString> Incremento_Fora_Da_Faixa(Transaction &tr, const QString &cmp, RuleSource &rules,
                                                FonteValores fonte = FonteValores::Passes);

// Budgets (ArmazemProgramacao::verificaFaixaValores), increments and totals of the priced items,
// refused (Recusa) with the first item's message, so that no value is kept that the passes after
// the commit would refuse.
void Verifica_Faixa_Totais(Transaction &tr, const QString &cmp, RuleSource &rules,
                           FonteValores fonte = FonteValores::Passes);

} // namespace pqx
