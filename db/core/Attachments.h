#pragma once
// The attachments of this process as a whole: how long an attach waits for a database another
// process holds without answering (a stopped process keeps the engine's locks), and stopping what
// they run when a stop signal comes. Kept out of Database.h, which nearly every file includes.
#include "db/core/DbError.h"

#include <functional>

namespace pqx
{

// Seconds an attach waits before it is refused ("o banco está em uso por outro processo que não
// responde"); 30 until set. A stop signal ends the wait at once.
void Define_Espera_Conexao(int segundos);
// Told about once a second, on the waiting thread, while an attach waits: seconds waited and the limit.
void Ao_Esperar_Conexao(std::function<void(int waited, int limit)> observer);
// An attach was given up and is still stuck in the engine: the process should end without the
// engine's own shutdown, which would wait for it.
bool Conexao_Abandonada();

// Stops the statement each open attachment of this process runs (from any thread: a stop
// signal's); it then throws Cancelado. A cancel that comes between statements stops the next
// engine call instead.
void Cancela_Operacoes();

// An attach given up: the holder did not answer in time, or a stop signal came.
class AttachAbandoned : public DbError
{
public:
    using DbError::DbError;
};

// The connection to the server broke during the work (the server stopped, the network failed):
// nothing of the work's data is to blame.
class ConnectionLostError : public DbError
{
public:
    using DbError::DbError;
};

// A row with the same key is already stored.
class DuplicateKeyError : public DbError
{
public:
    using DbError::DbError;
};

} // namespace pqx
