#pragma once
// The tables the exchange files touch: those of the programming rules plus the follow-up (S_PRD)
// and the municipalities (CADMUN), and a control record of the given competence.
#include <QString>

namespace pqx
{
class Transaction;
}

namespace pqx::test
{

void createExchangeTables(Transaction &tr, const QString &competencia); // commits

} // namespace pqx::test
