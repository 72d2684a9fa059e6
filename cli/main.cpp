// updater-cli: finds Talvora devices and installs their firmware from a terminal, through the
// same link, identification, sequences and built-in images as the window.
#include "Version.h"
#include "cli/ExitCodes.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "images/BuiltInImages.h"
#include "link/SupportLogFile.h"
#include "link/SystemDriver.h"
#include "trace/TraceRecorder.h"

#include <memory>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    updater::cli::Options options;
    if (const auto done = updater::cli::ParseOptions(argc, argv, options)) return *done;
    updater::cli::Output out(options.json, options.quiet);
    updater::trace::TraceFile trace;
    if (!options.trace.empty())
    {
        std::string error;
        if (!trace.Open(options.trace, updater::trace::kTerminalProgram, error))
        {
            out.Error(std::string(UPDATER_CLI_NAME) + ": cannot write the trace " + error);
            return updater::cli::kExitError;
        }
        trace.header.choice = options.box;
        trace.header.choiceSerial = options.serial;
    }
    updater::BuiltInImages store;
    // The support log always goes to the log file, and with --verbose to standard error too.
    std::string session = "the command line, Updater v" + std::to_string(updater::kVersionMajor) +
                          "." + std::to_string(updater::kVersionMinor) + ":";
    for (int i = 1; i < argc; ++i) session += std::string(" ") + argv[i];
    updater::SupportLogFile file(session);
    updater::StreamSupportLog errors(stderr);
    updater::TeeSupportLog both(errors, file);
    const std::unique_ptr<updater::D2xx> driver = updater::OpenSystemDriver();
    std::optional<updater::trace::TracingDriver> tracing;
    if (trace.IsOpen()) tracing.emplace(*driver, trace);
    return updater::cli::RunCommand(
        options, out, tracing ? static_cast<updater::D2xx&>(*tracing) : *driver, store,
        options.verbose ? static_cast<updater::SupportLog&>(both) : file, trace);
}
