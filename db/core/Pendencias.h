#pragma once
// Work left for the end of a transaction: done in it just before the engine commits (commit and
// commitRetaining), dropped by a rollback. A store that derives rows from what it wrote gathers
// that work over the whole unit and does it once, in the same transaction. One task per key and
// transaction, made by cria when there is none; a task that throws fails the commit and stays, so
// a retried commit does it again. Kept beside the transaction, by its address, so that the
// transaction's own header stays as every file includes it.
#include <functional>
#include <memory>

namespace pqx
{

class Transaction;

class Pendencia
{
public:
    virtual ~Pendencia() = default;
    virtual void conclui(Transaction &tr) = 0;
};

Pendencia &Pendencia_Da_Transacao(Transaction &tr, const void *chave,
                                  const std::function<std::unique_ptr<Pendencia>()> &cria);

// The transaction's own ends call these.
void Conclui_Pendencias(Transaction &tr);
void Descarta_Pendencias(const Transaction &tr);

} // namespace pqx
