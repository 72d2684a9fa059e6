// updater-cli's commands over the window's own procedures: the link opened as the window opens
// it (narrowed by --box and --serial), "Find Device" and "Flash Device" through the same button
// handler, with the terminal's controls in place of the window's.
#pragma once

#include "cli/Options.h"
#include "cli/Output.h"
#include "images/ImageStore.h"
#include "link/D2xx.h"
#include "link/SessionNotes.h"
#include "link/SupportLog.h"

namespace updater::cli
{

// Runs the command; returns the exit status (ExitCode).
int RunCommand(const Options& options, Output& out, D2xx& driver, const ImageStore& store,
               SupportLog& log, SessionNotes& notes = NoSessionNotes());

} // namespace updater::cli
