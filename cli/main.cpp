// updater-cli: finds Talvora devices and installs their firmware from a terminal, through the
// same link, identification, sequences and built-in images as the window.
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "images/BuiltInImages.h"
#include "link/SystemDriver.h"

#include <memory>

int main(int argc, char** argv)
{
    updater::cli::Options options;
    if (const auto done = updater::cli::ParseOptions(argc, argv, options)) return *done;
    updater::cli::Output out(options.json, options.quiet);
    updater::BuiltInImages store;
    updater::StreamSupportLog log(stderr);
    const std::unique_ptr<updater::D2xx> driver = updater::OpenSystemDriver();
    return updater::cli::RunCommand(options, out, *driver, store,
                                    options.verbose ? static_cast<updater::SupportLog&>(log)
                                                    : updater::NullSupportLog());
}
