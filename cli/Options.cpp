/*
 * Builds a CLI11 parser with the list, find and flash subcommands and fills Options from argv.
 * Options that several subcommands share bind to the same Options field, and exactly one
 * subcommand is parsed. --box is first read into a local word, which a validator lowercases and
 * checks; after parsing it becomes a BoxKind. When parsing itself ends the program, the result is
 * an exit status; otherwise it is nullopt, with options.command set from the subcommand that was
 * parsed.
 */
#include "cli/Options.h"

#include "Version.h"
#include "cli/ExitCodes.h"
#include "link/BoxLink.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <map>

namespace updater::cli
{

std::optional<int> ParseOptions(int argc, char** argv, Options& options)
{
    CLI::App app{std::string(UPDATER_CLI_NAME) +
                     ": finds Talvora devices and installs their firmware through a Talvora USB "
                     "interface box, from a terminal.",
                 UPDATER_CLI_NAME};
    // Exactly one subcommand is required, both as a minimum and as a maximum, so a bare program
    // name or two subcommands is a usage error.
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", std::string(UPDATER_CLI_NAME) + " v" +
                                          std::to_string(kVersionMajor) + "." +
                                          std::to_string(kVersionMinor));
    app.footer(kExitCodeHelp);

    CLI::App* list = app.add_subcommand(
        "list", "Every FTDI device on the USB bus: product, serial number, chip, which box it "
                "is and whether it opens.");
    CLI::App* find = app.add_subcommand(
        "find", "Open a box and run \"Find Device\": the device, its version and the version "
                "the update installs.");
    CLI::App* flash =
        app.add_subcommand("flash", "Find the device, confirm, and run \"Flash Device\".");

    const std::map<std::string, BoxKind> boxes{
        {"programmer", BoxKind::DeviceProgrammer},
        {"telemetry", BoxKind::TelemetryStation},
        {"serial", BoxKind::SerialLink},
    };
    // The kind of box by its word, in any case. The help shows the three words, and a word that
    // is none of them is refused naming them (CLI11's own texts for a map showed neither).
    std::string boxWord;
    const CLI::Validator boxWords(
        [&boxes](std::string& word) -> std::string
        {
            // The word is lowercased in place, so "Telemetry" is stored as "telemetry" and the
            // later boxes.at finds it; returning an empty string tells CLI11 that the word is
            // accepted.
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (boxes.count(word) != 0) return "";
            return "\"" + word + "\" is not a kind of box: programmer, telemetry or serial";
        },
        "");
    // find and flash bind the same variables; since only one subcommand can be parsed, they never
    // write over each other.
    for (CLI::App* sub : {find, flash})
    {
        sub->add_option("--box", boxWord,
                        "Only this kind of box: the Device Programmer, the Telemetry Station or "
                        "the Serial Link")
            ->transform(boxWords)
            ->option_text("programmer|telemetry|serial");
        sub->add_option("--serial", options.serial, "Only the box with this USB serial number");
        sub->add_option("--expect", options.expect,
                        "Refuse, before any write, a device whose name or type code is not "
                        "this");
    }
    flash->add_flag("-y,--yes", options.yes, "Flash without asking for confirmation");
    CLI::Option* repeat =
        flash->add_flag("--repeat", options.repeat,
                        "A batch: after each device, wait for the next one; a summary at the end");
    // PositiveNumber refuses zero and negative seconds, and needs(repeat) makes --poll without
    // --repeat a usage error.
    flash
        ->add_option("--poll", options.pollSeconds,
                     "With --repeat, without a terminal: look for the next device every "
                     "SECONDS")
        ->check(CLI::PositiveNumber)
        ->needs(repeat)
        ->option_text("SECONDS");
    flash
        ->add_option("--record", options.record,
                     "Append one line per device to FILE (CSV, or JSON lines with --json)")
        ->option_text("FILE");
    for (CLI::App* sub : {find, flash})
        sub->add_option("--trace", options.trace,
                        "Write every driver call with its bytes, and each step, to FILE (JSON "
                        "lines): what the maker needs to replay a failed flash")
            ->option_text("FILE");
    for (CLI::App* sub : {list, find, flash})
    {
        sub->add_flag("--json", options.json,
                      "One JSON object per line on standard output for every event");
        sub->add_flag("-q,--quiet", options.quiet, "Print only the result");
        sub->add_flag("-v,--verbose", options.verbose,
                      "The support log on standard error too, one time-stamped line per "
                      "event (it always goes to the log file)");
        sub->footer(kExitCodeHelp);
    }

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::Success& e)
    {
        // CLI11 raises Success for --help and --version; app.exit prints the text and returns 0.
        return app.exit(e); // --help, --version
    }
    catch (const CLI::ParseError& e)
    {
        // app.exit prints the parse error, but the status is kExitUsage whatever CLI11's own code
        // is.
        app.exit(e);
        return kExitUsage;
    }
    // at cannot fail here, because the validator accepted only the map's keys.
    if (!boxWord.empty()) options.box = boxes.at(boxWord);
    // Since exactly one subcommand was required, neither list nor find being parsed means flash.
    if (list->parsed())
        options.command = Command::List;
    else if (find->parsed())
        options.command = Command::Find;
    else
        options.command = Command::Flash;
    return std::nullopt;
}

} // namespace updater::cli
