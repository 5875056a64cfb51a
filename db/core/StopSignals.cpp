#include "db/core/StopSignals.h"
#include "db/core/EmbeddedEngine.h"

#include <ibase.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace pqx
{

namespace
{
std::atomic<int> g_signal{0};
std::atomic<bool> g_refuseCommits{false};
bool g_refuseArmed = false;
int g_pipe[2] = {-1, -1};
std::function<void(int)> g_onSignal;

// Only async-signal-safe work: note the number and wake the helper thread.
void handler(int sig)
{
    const int saved = errno;
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
    errno = saved;
}

void watcher()
{
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(g_pipe[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        const int sig = int(c);
        int expected = 0;
        if (!g_signal.compare_exchange_strong(expected, sig)) std::_Exit(Status_Sinal(sig)); // asked twice
        if (g_refuseArmed) g_refuseCommits = true;
        if (g_onSignal) g_onSignal(sig);
    }
}

// The client library asks before it shuts the attachments down on a signal: refuse, the program
// stops in its own order. Any other shutdown (the process exiting) goes on.
int shutdownCallback(const int reason, const int, void *) { return reason == fb_shutrsn_signal ? 1 : 0; }
} // namespace

void Instala_Parada_Por_Sinal(std::function<void(int)> onSignal, bool refuseCommits)
{
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) return;
    g_onSignal = std::move(onSignal);
    g_refuseArmed = refuseCommits;
    // Installed before the library: it keeps a handler it finds and calls it from its own.
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    Prepara_Motor_Embutido(); // the library reads its configuration once
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, shutdownCallback, fb_shut_confirmation, nullptr);
    std::thread(watcher).detach();
}

int Sinal_Recebido() { return g_signal.load(); }
bool Commit_Recusado() { return g_refuseCommits.load(); }

} // namespace pqx
