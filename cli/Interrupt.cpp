/*
 * Keeps the signal state in three sig_atomic_t values that only the handler, SetSignalScope and
 * ResetInterrupts write. InstallInterruptHandlers routes SIGINT and SIGTERM to one handler. In the
 * EndAtOnce scope the handler writes a line to standard error and exits with kExitInterrupted. In
 * the other scopes SIGTERM sets a flag and each SIGINT adds one to a count. Callers poll these
 * through InterruptCount and TerminateRequested.
 */
#include "cli/Interrupt.h"

#include "cli/ExitCodes.h"

#include <csignal>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#define UPDATER_WRITE _write
#define UPDATER_EXIT _exit
#else
#include <unistd.h>
#define UPDATER_WRITE write
#define UPDATER_EXIT _exit
#endif

namespace updater::cli
{

namespace
{
// Starts as EndAtOnce, so a signal ends the program at once until a caller chooses another scope.
volatile std::sig_atomic_t g_scope = static_cast<int>(SignalScope::EndAtOnce);
volatile std::sig_atomic_t g_interrupts = 0;
volatile std::sig_atomic_t g_terminate = 0;

extern "C" void OnSignal(int signal)
{
#if defined(_WIN32)
    std::signal(signal, OnSignal); // Windows resets the handler on every signal
#endif
    if (g_scope == static_cast<int>(SignalScope::EndAtOnce))
    {
        static const char text[] = "\nInterrupted.\n";
        // write and _exit are async-signal-safe, unlike printf or exit, which must not run inside
        // a handler.
        [[maybe_unused]] const auto written = UPDATER_WRITE(2, text, sizeof text - 1);
        UPDATER_EXIT(kExitInterrupted);
    }
    // Outside EndAtOnce the handler only records the signal; the code that polls it decides what
    // happens.
    if (signal == SIGTERM)
        g_terminate = 1;
    else
        g_interrupts = g_interrupts + 1;
}
} // namespace

void InstallInterruptHandlers()
{
#if defined(_WIN32)
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
#else
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a wait for input returns on Ctrl-C
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

void SetSignalScope(SignalScope scope)
{
    g_scope = static_cast<int>(scope);
}

int InterruptCount()
{
    return g_interrupts;
}

bool TerminateRequested()
{
    return g_terminate != 0;
}

void ResetInterrupts()
{
    g_interrupts = 0;
    g_terminate = 0;
}

} // namespace updater::cli
