// Ctrl-C while a flash runs: the first press warns that the device would be left partly written,
// a second one within five seconds stops the flash.
#include "cli/CommandSession.h"

#if !defined(_WIN32)
#include <poll.h>
#include <unistd.h>
#endif

namespace updater::cli
{

namespace
{
constexpr auto kSecondPressWindow = std::chrono::seconds(5);
} // namespace

void Session::OnYield()
{
    if (interrupted_) return;
    if (TerminateRequested() || (!stdinTerminal_ && InterruptCount() > 0)) return Abandon();
    const auto now = Clock::now();
    if (InterruptCount() > interruptsSeen_)
    {
        interruptsSeen_ = InterruptCount();
        if (asking_ && now - askedAt_ <= kSecondPressWindow) return Abandon();
        asking_ = true;
        askedAt_ = now;
        out_.Error("Stopping now leaves the device partly written. Press Ctrl-C again within 5 "
                   "s, or y and Enter, to stop; otherwise the flash goes on.");
        return;
    }
    if (!asking_) return;
    if (now - askedAt_ > kSecondPressWindow)
    {
        asking_ = false;
        out_.Note("The flash goes on.");
        return;
    }
#if !defined(_WIN32)
    pollfd input{0, POLLIN, 0};
    if (::poll(&input, 1, 0) == 1)
    {
        char answer[64] = {};
        const ssize_t n = ::read(0, answer, sizeof answer - 1);
        if (n > 0 && (answer[0] == 'y' || answer[0] == 'Y')) return Abandon();
        asking_ = false;
        out_.Note("The flash goes on.");
    }
#endif
}

void Session::Abandon()
{
    interrupted_ = true;
    asking_ = false;
    out_.Error("Stopping the flash.");
    // The window's close does the same: after it, every exchange fails at once without a
    // driver call, so the sequence ends with its own message at the next exchange.
    link_.CloseLink();
}

} // namespace updater::cli
