// The exit statuses of updater-cli, as its manual page and --help list them.
#pragma once

namespace updater::cli
{

enum ExitCode : int
{
    kExitOk = 0,          // "Flash Complete!" (every device of a batch), or find / list succeeded
    kExitError = 1,       // the record file cannot be opened or written, or the trace created
    kExitUsage = 2,       // bad options, or flash without a terminal and without --yes
    kExitNoBox = 3,       // no interface box opened, or the box was lost ("USB Error")
    kExitNoDevice = 4,    // "No device detected!" or "Error reading device!"
    kExitRefused = 5,     // the device was refused: CPU, RF firmware, not supported
    kExitNotExpected = 6, // not the device --expect names; nothing was written
    kExitFlashFailed = 7, // the flash failed part-way with its message
    kExitInterrupted = 8, // stopped by Ctrl-C or SIGTERM
    kExitDeclined = 9,    // the confirmation was answered with no
};

// The exit statuses as --help and the manual page show them.
constexpr const char* kExitCodeHelp =
    "Exit status:\n"
    "  0  Flash Complete! (in a batch: every device completed), or find/list succeeded\n"
    "  1  the record file cannot be opened or written\n"
    "  2  usage error; or flash without a terminal and without --yes\n"
    "  3  no interface box opened, or the box was lost\n"
    "  4  no device detected, or its reply could not be read\n"
    "  5  device refused: no flashable CPU, RF firmware, or not supported\n"
    "  6  not the device --expect names (refused before any write)\n"
    "  7  the flash failed\n"
    "  8  interrupted (Ctrl-C or SIGTERM)\n"
    "  9  the confirmation was answered with no\n";

} // namespace updater::cli
