// Ctrl-C (SIGINT) and SIGTERM. Outside a flash they end the program at once (a batch waiting for
// its next device ends with its summary instead). During a flash they only raise a flag, which
// the flash looks at between two exchanges: the link is never left in the middle of one.
#pragma once

namespace updater::cli
{

enum class SignalScope
{
    EndAtOnce, // a signal ends the program at once with kExitInterrupted
    Flashing,  // a signal is counted; the flash decides at its next exchange
    Waiting,   // a batch waits for its next device: a signal ends the batch
};

void InstallInterruptHandlers();
void SetSignalScope(SignalScope scope);

// Ctrl-C presses and SIGTERMs received since the last Reset.
int InterruptCount();
bool TerminateRequested();
void ResetInterrupts();

} // namespace updater::cli
