// The command line of updater-cli, read with CLI11.
#pragma once

#include "link/BoxKind.h"

#include <cstdint>
#include <optional>
#include <string>

namespace updater::cli
{

enum class Command
{
    List,
    Find,
    Flash,
};

struct Options
{
    Command command = Command::Find;
    BoxKind box = BoxKind::None; // None: the three in order
    std::string serial;          // empty: any serial number
    std::string expect;          // empty: any device
    bool yes = false;
    bool repeat = false;
    std::optional<double> pollSeconds;
    std::string record;
    std::string trace; // the trace's file; empty: none
    bool json = false;
    bool quiet = false;
    bool verbose = false;
};

// Reads argv into options. Returns the exit status when the program should end now (--help,
// --version: 0; a usage error: kExitUsage, with the message on standard error), or nothing.
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

} // namespace updater::cli
