#pragma once
// SIGINT and SIGTERM stop the program the way closing it does. Firebird's client library catches
// both in every process that holds an attachment, shuts the attachments down under the program
// and lets it run on; its shutdown callback refuses that here, so that the program itself rolls
// back, detaches and ends.
#include <functional>

namespace pqx
{

// Installs the handlers and the client library's callback; call once, before the first
// attachment. onSignal runs on a helper thread (never inside the signal handler) with the signal
// number; a second signal while the first is being handled ends the process at once.
// refuseCommits: from the signal on, Transaction::commit fails instead of committing (the
// command line, whose work must roll back).
void Instala_Parada_Por_Sinal(std::function<void(int)> onSignal, bool refuseCommits);

// The signal received, 0 while none.
int Sinal_Recebido();
// True once a signal asked that nothing more be committed.
bool Commit_Recusado();

// Exit status of a process ended by sig: 128 + sig (130 for SIGINT, 143 for SIGTERM).
inline int Status_Sinal(int sig) { return 128 + sig; }

} // namespace pqx
