/*
 * Fills SoakOptions from flag-value pairs, starting from its defaults. Every flag takes a number.
 * The first unknown flag, missing value or non-number stops parsing and sets error. When a flag is
 * repeated, its last value wins.
 */
#include "workbench/SoakOptions.h"

#include "workbench/ParseNumber.h"

#include <algorithm>

namespace updater::workbench
{

std::optional<SoakOptions> ParseSoakOptions(const std::vector<std::string>& args,
                                            std::string& error)
{
    SoakOptions o;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        if (a != "--soak" && a != "--seed" && a != "--threads" && a != "--robustness" &&
            a != "--soak-replay")
        {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
        // A flag at the end of args has no value to read.
        if (i + 1 >= args.size())
        {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& text = args[++i];
        const auto number = ParseNumber(text);
        if (!number)
        {
            error = "\"" + text + "\" is not a number";
            return std::nullopt;
        }
        const std::uint64_t v = *number;
        if (a == "--soak") o.schedules = v;
        if (a == "--seed") o.seed = v;
        // Capped at 256 threads; 0 passes through and means one per core.
        if (a == "--threads") o.threads = static_cast<unsigned>(std::min<std::uint64_t>(v, 256));
        if (a == "--robustness") o.robustnessRuns = v;
        if (a == "--soak-replay") o.replay = v;
    }
    return o;
}

} // namespace updater::workbench
