#pragma once
#include "base/Falha.h"

namespace pqx
{

// A failure reported by the database. frase() is the Portuguese sentence for the causes a user
// meets (empty for the others), detalhe() the engine's own text; message() shows both.
class DbError : public Falha
{
public:
    // A failure the program states itself.
    explicit DbError(const QString &message, long code = 0) : Falha(message), m_code(code) {}
    DbError(const QString &frase, const QString &detalhe, long code) : Falha(frase, detalhe), m_code(code) {}
    long code() const { return m_code; } // first gds code of the status vector, 0 when none
private:
    long m_code;
};

// Another transaction holds the row (no-wait transactions report it at once).
class LockConflictError : public DbError
{
public:
    using DbError::DbError;
};

} // namespace pqx
