#pragma once
// SIGINT and SIGTERM stop the program the way closing it does. They are blocked in every thread
// and taken by one helper thread: the embedded engine's threads (a backup, the cache writer) are
// never interrupted by them, and the client library's own handlers, which shut the engine down
// under the program, never run. The program itself rolls back, detaches and ends.
#include <functional>

namespace pqx
{

// Call first thing in main, before any thread starts (threads inherit the blocked signals).
// refuseCommits: from the signal on, Transaction::commit throws Cancelado instead of committing
// (the command line, whose work must roll back). A second signal ends the process at once.
void Instala_Parada_Por_Sinal(bool refuseCommits);

// What the program does on the first signal; runs on the helper thread with the signal number,
// at once when the signal came before. Replaces the previous action.
void Ao_Receber_Sinal(std::function<void(int)> onSignal);

// The signal received, 0 while none.
int Sinal_Recebido();
// True once a signal asked that nothing more be committed.
bool Commit_Recusado();

// Exit status of a process ended by sig: 128 + sig (130 for SIGINT, 143 for SIGTERM).
inline int Status_Sinal(int sig) { return 128 + sig; }

} // namespace pqx
