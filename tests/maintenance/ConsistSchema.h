#pragma once
// The tables the consistency check reads beyond those of the programming rules.
namespace pqx
{
class Transaction;
}

namespace pqx::test
{

void createConsistTables(Transaction &tr); // commits

} // namespace pqx::test
