// updater-cli: finds Talvora devices and installs their firmware from a terminal, through the
// same link, identification, sequences and built-in images as the window.
#include "Version.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "images/BuiltInImages.h"
#include "link/SupportLogFile.h"
#include "link/SystemDriver.h"

#include <memory>
#include <string>

int main(int argc, char** argv)
{
    updater::cli::Options options;
    if (const auto done = updater::cli::ParseOptions(argc, argv, options)) return *done;
    updater::cli::Output out(options.json, options.quiet);
    updater::BuiltInImages store;
    // The support log always goes to the log file, and with --verbose to standard error too.
    std::string session = "the command line, Updater v" + std::to_string(updater::kVersionMajor) +
                          "." + std::to_string(updater::kVersionMinor) + ":";
    for (int i = 1; i < argc; ++i) session += std::string(" ") + argv[i];
    updater::SupportLogFile file(session);
    updater::StreamSupportLog errors(stderr);
    updater::TeeSupportLog both(errors, file);
    const std::unique_ptr<updater::D2xx> driver = updater::OpenSystemDriver();
    return updater::cli::RunCommand(options, out, *driver, store,
                                    options.verbose ? static_cast<updater::SupportLog&>(both)
                                                    : file);
}
