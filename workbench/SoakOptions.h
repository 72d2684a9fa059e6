// The soak's options on the command line of updater-workbench.
#pragma once

#include "sim/SimDevice.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace updater::workbench
{

struct SoakOptions
{
    std::uint64_t schedules = 10000;
    std::uint64_t seed = 1;
    unsigned threads = 0;                // 0: one per core
    std::uint64_t robustnessRuns = 300;  // per fault kind, rate and box; 0: skip that part
    std::optional<std::uint64_t> replay; // one schedule, by its own seed, told in detail
    // Tests: changes each device after the updater has finished, before the checks (see
    // RunSchedule), in the soak's and the robustness runs alike.
    std::function<void(sim::SimDevice&)> tamper;
};

// Reads the options after "--soak N": "--seed S", "--threads T", "--robustness R", or
// "--soak-replay <schedule seed>" alone. A schedule's seed with the top bit set names a
// robustness run. On bad input returns nothing and sets `error`.
std::optional<SoakOptions> ParseSoakOptions(const std::vector<std::string>& args,
                                            std::string& error);

} // namespace updater::workbench
