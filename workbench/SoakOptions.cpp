#include "workbench/SoakOptions.h"

#include <algorithm>
#include <charconv>

namespace updater::workbench
{

std::optional<SoakOptions> ParseSoakOptions(const std::vector<std::string>& args,
                                            std::string& error)
{
    SoakOptions o;
    const auto number = [&error](const std::string& text, std::uint64_t& value)
    {
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const char* first = text.data() + (hex ? 2 : 0);
        const char* last = text.data() + text.size();
        const auto [end, ec] = std::from_chars(first, last, value, hex ? 16 : 10);
        if (ec != std::errc() || end != last || first == last)
        {
            error = "\"" + text + "\" is not a number";
            return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        if (a != "--soak" && a != "--seed" && a != "--threads" && a != "--robustness" &&
            a != "--soak-replay")
        {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
        if (i + 1 >= args.size())
        {
            error = a + " needs a value";
            return std::nullopt;
        }
        std::uint64_t v = 0;
        if (!number(args[++i], v)) return std::nullopt;
        if (a == "--soak") o.schedules = v;
        if (a == "--seed") o.seed = v;
        if (a == "--threads") o.threads = static_cast<unsigned>(std::min<std::uint64_t>(v, 256));
        if (a == "--robustness") o.robustnessRuns = v;
        if (a == "--soak-replay") o.replay = v;
    }
    return o;
}

} // namespace updater::workbench
