// updater-cli: finds Talvora devices and installs their firmware from a terminal, through the
// same link, identification, sequences and built-in images as the window.
#include "cli/ExitCodes.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "images/BuiltInImages.h"
#include "link/SystemDriver.h"
#include "trace/TraceRecorder.h"

#include <memory>
#include <optional>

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
    updater::StreamSupportLog log(stderr);
    const std::unique_ptr<updater::D2xx> driver = updater::OpenSystemDriver();
    std::optional<updater::trace::TracingDriver> tracing;
    if (trace.IsOpen()) tracing.emplace(*driver, trace);
    return updater::cli::RunCommand(
        options, out, tracing ? static_cast<updater::D2xx&>(*tracing) : *driver, store,
        options.verbose ? static_cast<updater::SupportLog&>(log) : updater::NullSupportLog(),
        trace);
}
