/*
 * SIGINT and SIGTERM are blocked once by Instala_Parada_Por_Sinal and a detached thread waits for
 * them with sigwait. The first signal is stored in g_signal, can turn on the commit refusal, and
 * runs the action registered through Ao_Receber_Sinal. That action runs once, whether it is
 * registered before or after the signal. A second signal ends the process at once with
 * Status_Sinal.
 */
#include "db/core/StopSignals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace pqx
{

namespace
{
std::atomic<int> g_signal{0};
std::atomic<bool> g_refuseCommits{false};
bool g_refuseArmed = false;
std::mutex g_mutex;
std::function<void(int)> g_onSignal;
std::atomic<bool> g_delivered{false};

// The action runs once, whether the signal or the action came first.
void deliver(int sig)
{
    std::function<void(int)> fn;
    {
        std::lock_guard lock(g_mutex);
        fn = g_onSignal;
    }
    // The exchange lets only one caller run fn, whether that is the watcher or Ao_Receber_Sinal.
    if (fn && !g_delivered.exchange(true)) fn(sig);
}

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void watcher()
{
    const sigset_t set = stopSignals();
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        int expected = 0;
        // The compare-exchange succeeds only while no signal is stored, so a second signal exits.
        if (!g_signal.compare_exchange_strong(expected, sig)) std::_Exit(Status_Sinal(sig)); // asked twice
        if (g_refuseArmed) g_refuseCommits = true;
        deliver(sig);
    }
}
} // namespace

void Instala_Parada_Por_Sinal(bool refuseCommits)
{
    static std::once_flag once;
    std::call_once(once, [refuseCommits] {
        g_refuseArmed = refuseCommits;
        const sigset_t set = stopSignals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread(watcher).detach();
    });
}

void Ao_Receber_Sinal(std::function<void(int)> onSignal)
{
    {
        std::lock_guard lock(g_mutex);
        g_onSignal = std::move(onSignal);
    }
    if (const int sig = g_signal.load()) deliver(sig);
}

int Sinal_Recebido() { return g_signal.load(); }
bool Commit_Recusado() { return g_refuseCommits.load(); }

} // namespace pqx
