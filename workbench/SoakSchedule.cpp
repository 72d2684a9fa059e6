/*
 * Builds each schedule from one 64-bit seed alone. A seed with the top bit set unpacks its fault,
 * rate, box and device row from fixed bit fields. Any other seed drives a Mersenne Twister that
 * draws the box, device, installed version, fault mix and wire noise in a fixed order. Adding or
 * reordering a draw changes the schedule every existing seed stands for, so saved replay seeds
 * would then describe other runs. Describe renders a schedule as one report line.
 */
#include "workbench/SoakSchedule.h"

#include "sim/ExpectedMemory.h"

#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>

namespace updater::workbench
{

namespace
{
using sim::FaultKind;

// Every fault kind but unplugging, which a schedule gets on its own.
std::vector<FaultKind> MixableKinds()
{
    std::vector<FaultKind> kinds;
    // Kinds follow FaultKind order, which fixes both the indexes pick() draws from and the rows of
    // the robustness table.
    for (int k = 0; k < sim::kFaultKinds; ++k)
        if (static_cast<FaultKind>(k) != FaultKind::Unplug)
            kinds.push_back(static_cast<FaultKind>(k));
    return kinds;
}

Schedule MakeRobustnessSchedule(std::uint64_t seed)
{
    const auto& faults = RobustnessFaults();
    const auto table = DeviceTypeRows();
    // Each field is taken modulo its table's size, so a hand-typed seed with a field out of range
    // still picks a valid entry.
    const RobustnessFault& fault = faults[(seed >> 48 & 0x7F) % faults.size()];
    const double rate = fault.rates[(seed >> 44 & 0xF) % 2];
    const DeviceTypeRow& row = table[(seed >> 32 & 0xFF) % table.size()];
    Schedule s;
    s.seed = seed;
    s.box = kSoakBoxes[(seed >> 40 & 0xF) % kSoakBoxes.size()];
    s.device.typeCode = row.key;
    // Every robustness run uses the same installed version.
    s.device.installedVersion = 0x17;
    s.device.hardwareCode = sim::HardwareCodeFor(row);
    // A fault with no kind is wire noise, whose rate is per bit instead of per exchange.
    if (fault.kind)
    {
        s.faults.kinds = {*fault.kind};
        s.faults.rate = rate;
    }
    else
        s.faults.bitErrorRate = rate;
    // The low 32 bits are the fault seed that RobustnessSeed packed there.
    s.faults.seed = static_cast<std::uint32_t>(seed);
    return s;
}
} // namespace

std::uint64_t SplitMix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE5E9B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

const std::vector<RobustnessFault>& RobustnessFaults()
{
    static const std::vector<RobustnessFault> faults = []
    {
        std::vector<RobustnessFault> list;
        for (FaultKind k : MixableKinds()) list.push_back({sim::FaultName(k), k, {0.001, 0.01}});
        list.push_back({"wire noise", std::nullopt, {1e-4, 1e-3}});
        return list;
    }();
    return faults;
}

std::uint64_t RobustnessSeed(std::size_t fault, std::size_t rate, std::size_t box, std::size_t row,
                             std::uint32_t faultSeed)
{
    // Fault 2, rate 1, box 0, row 5 and fault seed 9 give 0x8002100500000009.
    return kRobustnessMark | std::uint64_t(fault) << 48 | std::uint64_t(rate) << 44 |
           std::uint64_t(box) << 40 | std::uint64_t(row) << 32 | faultSeed;
}

Schedule MakeSchedule(std::uint64_t scheduleSeed)
{
    if (scheduleSeed & kRobustnessMark) return MakeRobustnessSchedule(scheduleSeed);
    Schedule s;
    s.seed = scheduleSeed;
    std::mt19937_64 r(scheduleSeed);
    const auto chance = [&r](double p)
    { return std::uniform_real_distribution<double>(0, 1)(r) < p; };
    // A plain modulo, so n must not be zero.
    const auto pick = [&r](std::size_t n) { return static_cast<std::size_t>(r() % n); };

    s.box = kSoakBoxes[pick(kSoakBoxes.size())];
    const auto rows = DeviceTypeRows();
    std::uint8_t type = rows[pick(rows.size())].key;
    // After the row is drawn, 3 % of types become any byte and 10 % get bit 6 set.
    if (chance(0.03)) type = static_cast<std::uint8_t>(r()); // any byte, most without a row
    if (chance(0.1)) type |= 64;                             // the same row under bit 6
    s.device.typeCode = type;
    const std::uint8_t versions[] = {0x10, 0x16, 0x17, 0x18, 0x21, 0x99};
    s.device.installedVersion = chance(0.1) ? static_cast<std::uint8_t>(r()) : versions[pick(6)];
    s.device.hardwareCode = chance(0.02) ? 13 : sim::HardwareCodeFor(FindDeviceType(type));
    if (chance(0.03)) s.device.rfMinor = 25; // an RF firmware the updater refuses
    s.device.inProgrammingMode = !chance(0.01);

    // A mix of one to four kinds at a rate from 0 to 30 %, spread evenly over the decades.
    const auto kinds = MixableKinds();
    // One to four draws with repeats allowed, so a mix may name the same kind twice.
    const std::size_t n = 1 + pick(4);
    for (std::size_t i = 0; i < n; ++i) s.faults.kinds.push_back(kinds[pick(kinds.size())]);
    // A uniform draw u gives 0.3 × 10^(-4u): u = 0 gives 30 %, u = 0.5 gives 0.3 % and u near 1
    // gives 0.003 %; 5 % of schedules get no exchange faults.
    s.faults.rate =
        chance(0.05) ? 0
                     : 0.3 * std::pow(10.0, -4.0 * std::uniform_real_distribution<double>(0, 1)(r));
    s.faults.seed = static_cast<std::uint32_t>(r());
    // pick(3000) can return 0, so the box may be pulled before any request.
    if (chance(0.02)) s.unplugAfter = static_cast<int>(pick(3000));

    // Wire noise on a quarter of the schedules: either a whole run on a poor line (10^-6 to
    // 10^-3 per bit), or a cable moved for a while (10^-4 to 3 * 10^-2 per bit over 1 to 200
    // requests), half of those while "Find Device" runs. Bursts on some of either.
    const auto logUniform = [&](double low, double high)
    { return low * std::pow(high / low, std::uniform_real_distribution<double>(0, 1)(r)); };
    if (chance(0.25))
    {
        if (chance(0.5))
            s.faults.bitErrorRate = logUniform(1e-6, 1e-3);
        else
        {
            s.faults.bitErrorRate = logUniform(1e-4, 3e-2);
            // pick(8) starts the noise at request 1 to 8; pick(3000) starts it anywhere up to
            // request 3000.
            s.faults.noiseFrom = 1 + static_cast<int>(chance(0.5) ? pick(8) : pick(3000));
            // The noisy window lasts 0 to 199 requests past its start.
            s.faults.noiseUntil = s.faults.noiseFrom + static_cast<int>(pick(200));
        }
        if (chance(0.2)) s.faults.burstRate = logUniform(1e-5, 1e-2);
    }
    return s;
}

std::string Describe(const Schedule& s)
{
    std::ostringstream d;
    const auto row = FindDeviceType(s.device.typeCode);
    d << BoxName(s.box) << ", type " << int(s.device.typeCode) << " ("
      << (row ? row->displayName : "no row") << "), installed 0x" << std::hex << std::setw(2)
      << std::setfill('0') << int(s.device.installedVersion) << std::dec << ", hardware "
      << int(s.device.hardwareCode) << ", RF " << int(s.device.rfMajor) << "/"
      << int(s.device.rfMinor) << (s.device.inProgrammingMode ? "" : ", not in programming mode")
      << "; faults at " << std::setprecision(3) << 100 * s.faults.rate << "%:";
    for (FaultKind k : s.faults.kinds) d << " [" << sim::FaultName(k) << "]";
    // -1 means never, so an unplug after 0 requests is still printed.
    if (s.unplugAfter >= 0) d << "; unplugged after " << s.unplugAfter << " requests";
    if (s.faults.bitErrorRate > 0 || s.faults.burstRate > 0)
    {
        d << "; wire noise " << s.faults.bitErrorRate << " per bit, bursts " << s.faults.burstRate
          << " per byte";
        // A negative noiseUntil is taken as no window, so no request range is printed.
        if (s.faults.noiseUntil >= 0)
            d << ", requests " << s.faults.noiseFrom << " to " << s.faults.noiseUntil;
    }
    return d.str();
}

} // namespace updater::workbench
