#pragma once
// Scoped ends of a transaction, so that no caller writes a rollback by hand.
//
// UnitOfWork: nothing the transaction holds uncommitted outlives the unit. Work is kept by
// commit(); whatever is still uncommitted when the scope ends (an exception, an early return, a
// cancel, work begun after the last commit) is rolled back. Declared inside the try block whose
// catch shows the failure, the rollback happens before the message, so that the engine's locks
// do not outlast the work that took them.
//
// ReadScope: reads on a transaction that may already carry someone else's work (a window's row
// locks): ended afterwards only when it was idle when the scope began. keep() leaves it open for
// the caller (reads that went well and whose cursors the caller goes on using).
#include "db/core/Database.h"

namespace pqx
{

class UnitOfWork
{
public:
    // Fresh: whatever the transaction held uncommitted is rolled back first, so that none of it
    // rides on this unit's commit.
    enum Start { Continue, Fresh };
    explicit UnitOfWork(Transaction &tr, Start start = Continue);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    void commit(); // throws DbError, and the unit's work is then rolled back when the scope ends
    // Commits and hands the transaction, still open with the row locks it holds, back to the
    // caller: the unit's end leaves it alone.
    void commitRetaining();
    // Leaves the work, uncommitted, to the caller's own unit, which keeps or drops it with its
    // work (a part of a larger unit that went well).
    void handOver() { m_handedOver = true; }
    Transaction &tx() const { return m_tr; }

private:
    Transaction &m_tr;
    bool m_handedOver = false;
};

class ReadScope
{
public:
    explicit ReadScope(Transaction &tr) : m_tr(tr), m_wasActive(tr.active()) {}
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

    Transaction &tx() const { return m_tr; }
    void keep() { m_wasActive = true; }

private:
    Transaction &m_tr;
    bool m_wasActive;
};

} // namespace pqx
