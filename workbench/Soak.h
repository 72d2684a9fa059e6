// The soak: many seeded schedules of faults, each a whole "Find Device" and "Flash Device" on a
// fresh simulated box and device, across every device family, every box kind and installed
// versions on both sides of the expanders' threshold, with random mixes of every fault kind at
// rates from 0 to 30 %, from the first exchange of "Find Device" on. Every run is held to the
// program's promises:
// - "Flash Complete!" only when the device holds the image of its true type in every range its
//   family writes, and its own bytes everywhere else;
// - exactly one message on every run that does not complete, none on one that does;
// - no run longer than its family's bound in requests.
// A second part measures robustness: each fault kind alone at 0.1 % and 1 % per exchange, on
// each box kind, over every flashable device type.
#pragma once

#include "images/ImageStore.h"
#include "sim/SimBox.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace updater::bench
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

// One schedule: the box, the device as it really is, and the faults it meets.
struct Schedule
{
    std::uint64_t seed = 0;
    sim::BoxKind box = sim::BoxKind::DeviceProgrammer;
    sim::DeviceSetup device;
    sim::FaultPlan faults;
    int unplugAfter = -1; // requests after which the box is pulled out; -1 never
};
Schedule MakeSchedule(std::uint64_t scheduleSeed);
std::string Describe(const Schedule& s);

struct RunOutcome
{
    bool complete = false;             // "Flash Complete!" was shown
    bool identified = false;           // "Find Device" offered "Flash Device"
    std::vector<std::string> messages; // "Title: text"
    int requests = 0;
    std::string violation; // empty when the run kept every promise
};
// `tamper`, when given, changes the device after the updater has finished and before the
// checks: how the tests show that the checks catch a device that does not hold its image.
RunOutcome RunSchedule(const Schedule& s, const ImageStore& store,
                       const std::function<void(sim::SimDevice&)>& tamper = {});

// Runs the soak (or the replay), prints its tables, every violating schedule with the command
// that replays it; returns 0 when no run broke a promise, 1 otherwise.
int RunSoak(const SoakOptions& options, const ImageStore& store, std::ostream& out);

} // namespace updater::bench
