// The soak's schedules: each a box, a device as it really is and the faults it meets, made from
// one 64-bit seed so that any run can be replayed from the seed alone.
#pragma once

#include "devices/DeviceTypeTable.h"
#include "sim/SimBox.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updater::workbench
{

struct Schedule
{
    std::uint64_t seed = 0;
    BoxKind box = BoxKind::DeviceProgrammer;
    sim::DeviceSetup device;
    sim::FaultPlan faults;
    int unplugAfter = -1; // requests after which the box is pulled out; -1 never
};

// A soak schedule (top bit of the seed clear): a random box, device, installed version and mix
// of faults; or a robustness run (top bit set, see RobustnessSeed).
Schedule MakeSchedule(std::uint64_t scheduleSeed);
std::string Describe(const Schedule& s);

// The boxes a schedule is run on, in the order of the robustness table's columns.
inline constexpr std::array kSoakBoxes{BoxKind::DeviceProgrammer, BoxKind::TelemetryStation,
                                       BoxKind::SerialLink};

// A robustness run is told by its seed, as a soak schedule is: the top bit marks it, then the
// fault (bits 48-55), the rate (44-47), the box (40-43), the row of the device type table
// (32-39) and the seed of the faults (0-31). Soak schedules have the top bit clear.
constexpr std::uint64_t kRobustnessMark = 1ull << 63;

// One fault of the robustness part, alone at two rates.
struct RobustnessFault
{
    const char* name;
    std::optional<sim::FaultKind> kind; // none: wire noise
    std::array<double, 2> rates;        // per exchange; for wire noise, per bit
};
// Every fault kind but unplugging at 0.1 % and 1 % per exchange, then wire noise at 10^-4 and
// 10^-3 per bit.
const std::vector<RobustnessFault>& RobustnessFaults();
std::uint64_t RobustnessSeed(std::size_t fault, std::size_t rate, std::size_t box, std::size_t row,
                             std::uint32_t faultSeed);

// Mixes a number into a well-spread seed (splitmix64).
std::uint64_t SplitMix(std::uint64_t x);

} // namespace updater::workbench
