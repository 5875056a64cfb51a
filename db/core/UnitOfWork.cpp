/*
 * Each destructor rolls back unless the scope was marked to keep its work: handOver or
 * commitRetaining for a unit, keep or an already active transaction for a read scope.
 */
#include "db/core/UnitOfWork.h"

namespace pqx
{

UnitOfWork::UnitOfWork(Transaction &tr, Start start) : m_tr(tr)
{
    if (start == Fresh) m_tr.rollback();
}

UnitOfWork::~UnitOfWork()
{
    if (!m_handedOver) m_tr.rollbackSilently();
}

void UnitOfWork::commit() { m_tr.commit(); }

void UnitOfWork::commitRetaining()
{
    m_tr.commitRetaining();
    // Set only after commitRetaining returns, so a throwing commit leaves the unit to roll back at
    // scope end.
    m_handedOver = true;
}

ReadScope::~ReadScope()
{
    if (!m_wasActive) m_tr.rollbackSilently();
}

} // namespace pqx
