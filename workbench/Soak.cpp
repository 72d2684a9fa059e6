#include "workbench/Soak.h"

#include "frontend/UpdaterForm.h"
#include "identify/DeviceTypeTable.h"
#include "images/FirmwareImage.h"
#include "link/TPRModule.h"
#include "workbench/FlashOutcome.h"
#include "workbench/HeadlessControls.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <map>
#include <mutex>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>

namespace updater::bench
{

namespace
{
using sim::FaultKind;

constexpr const char* kComplete = "Flash Complete!";
constexpr std::array kBoxes{sim::BoxKind::DeviceProgrammer, sim::BoxKind::TelemetryStation,
                            sim::BoxKind::SerialLink};

std::uint64_t SplitMix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE5E9B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Every fault kind but unplugging, which a schedule gets on its own.
std::vector<FaultKind> MixableKinds()
{
    std::vector<FaultKind> kinds;
    for (int k = 0; k < sim::kFaultKinds; ++k)
        if (static_cast<FaultKind>(k) != FaultKind::Unplug)
            kinds.push_back(static_cast<FaultKind>(k));
    return kinds;
}

const char* FamilyName(FlashFamily family)
{
    switch (family)
    {
    case FlashFamily::Default:
        return "default (8-byte blocks)";
    case FlashFamily::Type105:
        return "device type 105";
    case FlashFamily::SingleRange:
        return "106, 107, 108";
    case FlashFamily::Expander:
        return "expanders";
    }
    return "?";
}

std::string Percent(std::uint64_t part, std::uint64_t whole)
{
    if (whole == 0) return "-";
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << 100.0 * double(part) / double(whole) << "%";
    return s.str();
}

std::string HexSeed(std::uint64_t seed)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(seed));
    return text;
}

bool Flashable(const DeviceTypeRow& row, const ImageStore& store)
{
    return store.Jpg(row.deviceType).has_value();
}

// A robustness run is told by its seed, as a soak schedule is: the top bit marks it, then the
// fault (bits 48-55), the rate (44-47), the box (40-43), the row of the device type table
// (32-39) and the seed of the faults (0-31). Soak schedules have the top bit clear.
constexpr std::uint64_t kRobustnessMark = 1ull << 63;

struct RobustnessFault
{
    const char* name;
    std::optional<FaultKind> kind; // none: wire noise
    std::array<double, 2> rates;   // per exchange; for wire noise, per bit
};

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
    return kRobustnessMark | std::uint64_t(fault) << 48 | std::uint64_t(rate) << 44 |
           std::uint64_t(box) << 40 | std::uint64_t(row) << 32 | faultSeed;
}

// The device's hardware code that its family's images are made for.
std::uint8_t HardwareFor(const std::optional<DeviceTypeRow>& row)
{
    return row && IsByteAddressed(FamilyOf(row->deviceType)) ? 15 : 10;
}
} // namespace

namespace
{
Schedule MakeRobustnessSchedule(std::uint64_t seed)
{
    const auto& faults = RobustnessFaults();
    const auto table = DeviceTypeRows();
    const RobustnessFault& fault = faults[(seed >> 48 & 0x7F) % faults.size()];
    const double rate = fault.rates[(seed >> 44 & 0xF) % 2];
    const DeviceTypeRow& row = table[(seed >> 32 & 0xFF) % table.size()];
    Schedule s;
    s.seed = seed;
    s.box = kBoxes[(seed >> 40 & 0xF) % kBoxes.size()];
    s.device.typeCode = row.key;
    s.device.installedVersion = 0x17;
    s.device.hardwareCode = HardwareFor(row);
    if (fault.kind)
    {
        s.faults.kinds = {*fault.kind};
        s.faults.rate = rate;
    }
    else
        s.faults.bitErrorRate = rate;
    s.faults.seed = static_cast<std::uint32_t>(seed);
    return s;
}
} // namespace

Schedule MakeSchedule(std::uint64_t scheduleSeed)
{
    if (scheduleSeed & kRobustnessMark) return MakeRobustnessSchedule(scheduleSeed);
    Schedule s;
    s.seed = scheduleSeed;
    std::mt19937_64 r(scheduleSeed);
    const auto chance = [&r](double p)
    { return std::uniform_real_distribution<double>(0, 1)(r) < p; };
    const auto pick = [&r](std::size_t n) { return static_cast<std::size_t>(r() % n); };

    s.box = kBoxes[pick(kBoxes.size())];
    const auto rows = DeviceTypeRows();
    std::uint8_t type = rows[pick(rows.size())].key;
    if (chance(0.03)) type = static_cast<std::uint8_t>(r()); // any byte, most without a row
    if (chance(0.1)) type |= 64;                             // the same row under bit 6
    s.device.typeCode = type;
    const std::uint8_t versions[] = {0x10, 0x16, 0x17, 0x18, 0x21, 0x99};
    s.device.installedVersion = chance(0.1) ? static_cast<std::uint8_t>(r()) : versions[pick(6)];
    s.device.hardwareCode = chance(0.02) ? 13 : HardwareFor(FindDeviceType(type));
    if (chance(0.03)) s.device.rfMinor = 25; // an RF firmware the updater refuses
    s.device.inProgrammingMode = !chance(0.01);

    // A mix of one to four kinds at a rate from 0 to 30 %, spread evenly over the decades.
    const auto kinds = MixableKinds();
    const std::size_t n = 1 + pick(4);
    for (std::size_t i = 0; i < n; ++i) s.faults.kinds.push_back(kinds[pick(kinds.size())]);
    s.faults.rate =
        chance(0.05) ? 0
                     : 0.3 * std::pow(10.0, -4.0 * std::uniform_real_distribution<double>(0, 1)(r));
    s.faults.seed = static_cast<std::uint32_t>(r());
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
            s.faults.noiseFrom = 1 + static_cast<int>(chance(0.5) ? pick(8) : pick(3000));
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
    d << sim::BoxName(s.box) << ", type " << int(s.device.typeCode) << " ("
      << (row ? row->displayName : "no row") << "), installed 0x" << std::hex << std::setw(2)
      << std::setfill('0') << int(s.device.installedVersion) << std::dec << ", hardware "
      << int(s.device.hardwareCode) << ", RF " << int(s.device.rfMajor) << "/"
      << int(s.device.rfMinor) << (s.device.inProgrammingMode ? "" : ", not in programming mode")
      << "; faults at " << std::setprecision(3) << 100 * s.faults.rate << "%:";
    for (FaultKind k : s.faults.kinds) d << " [" << sim::FaultName(k) << "]";
    if (s.unplugAfter >= 0) d << "; unplugged after " << s.unplugAfter << " requests";
    if (s.faults.bitErrorRate > 0 || s.faults.burstRate > 0)
    {
        d << "; wire noise " << s.faults.bitErrorRate << " per bit, bursts " << s.faults.burstRate
          << " per byte";
        if (s.faults.noiseUntil >= 0)
            d << ", requests " << s.faults.noiseFrom << " to " << s.faults.noiseUntil;
    }
    return d.str();
}

RunOutcome RunSchedule(const Schedule& s, const ImageStore& store,
                       const std::function<void(sim::SimDevice&)>& tamper)
{
    RunOutcome out;
    sim::SimBox box(s.box, s.device);
    box.keepLog = false;
    TPRModule link(box);
    HeadlessControls ui;
    UpdaterForm form(link, ui, store);
    if (!form.Form_Load())
    {
        out.violation = "the box did not open";
        return out;
    }
    const auto row = FindDeviceType(s.device.typeCode);
    // A run past the bound of the device it was taken for is a fault of its own; pulling the
    // box out then ends it.
    ui.onYield = [&]
    {
        const auto taken = FindDeviceType(form.f.TypeCode);
        const int bound = taken ? ExchangeBound(*taken) : 4;
        if (box.device->ExchangeCount() > bound && !box.unplugged)
        {
            out.violation = "more than " + std::to_string(bound) + " requests";
            box.Unplug();
        }
    };
    const std::vector<std::uint8_t> before = box.device->memory;
    box.device->SetFaults(s.faults);
    box.unplugAfterExchanges = s.unplugAfter;

    form.Button_Click(0);
    out.identified = form.f.AbortFlag == 0 && ui.buttonVisible[1] && !ui.unloaded;
    if (out.identified) form.Button_Click(1);
    out.complete = out.identified && ui.statusText == kComplete;
    out.requests = box.device->ExchangeCount();
    if (tamper) tamper(*box.device);
    for (const auto& m : ui.messages) out.messages.push_back(m.title + ": " + m.text);
    if (!out.violation.empty()) return out;

    if (out.complete)
    {
        if (!ui.messages.empty())
            out.violation = "\"Flash Complete!\" after a message";
        else if (!row || !Flashable(*row, store))
            out.violation = "\"Flash Complete!\" for a device without firmware";
        else
        {
            std::vector<std::uint8_t> resource, image;
            std::int16_t abort = 0;
            UnscrambleImage(store, row->deviceType, row->imageLength, resource, image, abort);
            const auto want = MemoryAfterUpdate(*row, s.device.installedVersion, before, image);
            const auto& have = box.device->memory;
            const auto diff = std::mismatch(have.begin(), have.end(), want.begin(), want.end());
            if (abort != 0 || diff.first != have.end())
                out.violation = "false \"Flash Complete!\": device byte " +
                                std::to_string(diff.first - have.begin()) +
                                " differs from the image of its true type";
        }
    }
    else if (ui.messages.size() != 1)
        out.violation = std::to_string(ui.messages.size()) + " messages on a run that failed";
    return out;
}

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

namespace
{
struct Tally
{
    std::uint64_t runs = 0, complete = 0, refusedAtFind = 0, failedInFlash = 0, violations = 0;
    void Add(const RunOutcome& r)
    {
        ++runs;
        complete += r.complete;
        refusedAtFind += !r.identified;
        failedInFlash += r.identified && !r.complete;
        violations += !r.violation.empty();
    }
    void Add(const Tally& t)
    {
        runs += t.runs, complete += t.complete, refusedAtFind += t.refusedAtFind;
        failedInFlash += t.failedInFlash, violations += t.violations;
    }
};

struct SoakTotals
{
    std::map<std::string, Tally> byFamily, byKind, byBox;
    std::map<std::string, std::uint64_t> messages;
    std::vector<std::pair<Schedule, std::string>> violations;
    std::uint64_t requests = 0;
    void Add(const Schedule& s, const RunOutcome& r)
    {
        const auto row = FindDeviceType(s.device.typeCode);
        byFamily[row ? FamilyName(FamilyOf(row->deviceType)) : "no row"].Add(r);
        byBox[sim::BoxName(s.box)].Add(r);
        std::vector<FaultKind> kinds = s.faults.kinds;
        std::sort(kinds.begin(), kinds.end());
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        for (FaultKind k : kinds) byKind[sim::FaultName(k)].Add(r);
        if (s.unplugAfter >= 0) byKind["unplug"].Add(r);
        if (s.faults.bitErrorRate > 0) byKind["wire noise"].Add(r);
        if (s.faults.burstRate > 0) byKind["wire bursts"].Add(r);
        for (const auto& m : r.messages) ++messages[m];
        if (r.complete) ++messages[kComplete];
        if (!r.violation.empty()) violations.emplace_back(s, r.violation);
        requests += static_cast<std::uint64_t>(r.requests);
    }
    void Add(const SoakTotals& t)
    {
        for (const auto& [k, v] : t.byFamily) byFamily[k].Add(v);
        for (const auto& [k, v] : t.byKind) byKind[k].Add(v);
        for (const auto& [k, v] : t.byBox) byBox[k].Add(v);
        for (const auto& [k, v] : t.messages) messages[k] += v;
        violations.insert(violations.end(), t.violations.begin(), t.violations.end());
        requests += t.requests;
    }
};

// Runs body(i) for i in [0, n) on `threads` threads; each thread fills its own part.
template <typename Part, typename Body>
std::vector<Part> Parallel(std::uint64_t n, unsigned threads, Body body)
{
    std::vector<Part> parts(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                for (std::uint64_t i = t; i < n; i += threads) body(parts[t], i);
            });
    for (auto& w : workers) w.join();
    return parts;
}

void PrintTallies(std::ostream& out, const char* heading, const std::map<std::string, Tally>& m)
{
    out << "\n"
        << std::left << std::setw(28) << heading << std::right << std::setw(10) << "runs"
        << std::setw(17) << "Flash Complete!" << std::setw(14) << "refused find" << std::setw(15)
        << "failed flash" << std::setw(12) << "violations"
        << "\n";
    for (const auto& [name, t] : m)
        out << std::left << std::setw(28) << name << std::right << std::setw(10) << t.runs
            << std::setw(17) << Percent(t.complete, t.runs) << std::setw(14)
            << Percent(t.refusedAtFind, t.runs) << std::setw(15) << Percent(t.failedInFlash, t.runs)
            << std::setw(12) << t.violations << "\n";
}

// Robustness: one fault alone at two rates, on each box, over every flashable device type. The
// faults are the kinds (at 0.1 % and 1 % per exchange) and wire noise (10^-4 and 10^-3 per bit).
struct Cell
{
    std::uint64_t runs = 0, flashes = 0, complete = 0; // flashes: runs that got to "Flash Device"
    void Add(const RunOutcome& r)
    {
        ++runs;
        flashes += r.identified;
        complete += r.complete;
    }
    void Add(const Cell& c) { runs += c.runs, flashes += c.flashes, complete += c.complete; }
};

struct RobustnessPart
{
    std::map<std::size_t, std::array<std::array<Cell, 3>, 2>> grid;    // [fault][rate][box]
    std::map<std::size_t, std::map<FlashFamily, Cell>> familyAtHigher; // [fault][family]
    std::vector<std::pair<Schedule, std::string>> violations;
};

void Robustness(const SoakOptions& o, const ImageStore& store, unsigned threads, std::ostream& out,
                std::vector<std::pair<Schedule, std::string>>& violations)
{
    const auto table = DeviceTypeRows();
    std::vector<std::size_t> rows; // flashable rows, by their index in the table
    for (std::size_t i = 0; i < table.size(); ++i)
        if (Flashable(table[i], store)) rows.push_back(i);
    const auto& faults = RobustnessFaults();
    const std::uint64_t perCell = o.robustnessRuns;
    const std::uint64_t total = faults.size() * 2 * kBoxes.size() * perCell;
    auto parts = Parallel<RobustnessPart>(
        total, threads,
        [&](RobustnessPart& part, std::uint64_t i)
        {
            const std::uint64_t cell = i / perCell, run = i % perCell;
            const std::size_t fault = cell / 6, rate = (cell / 3) % 2, box = cell % 3;
            const auto faultSeed =
                static_cast<std::uint32_t>(SplitMix(o.seed * 0x100000001ull + i));
            const Schedule s =
                MakeSchedule(RobustnessSeed(fault, rate, box, rows[run % rows.size()], faultSeed));
            const RunOutcome r = RunSchedule(s, store, o.tamper);
            part.grid[fault][rate][box].Add(r);
            if (rate == 1)
                part.familyAtHigher[fault][FamilyOf(table[rows[run % rows.size()]].deviceType)].Add(
                    r);
            if (!r.violation.empty()) part.violations.emplace_back(s, r.violation);
        });
    RobustnessPart all;
    for (const auto& part : parts)
    {
        for (const auto& [fault, rates] : part.grid)
            for (std::size_t r = 0; r < 2; ++r)
                for (std::size_t b = 0; b < 3; ++b) all.grid[fault][r][b].Add(rates[r][b]);
        for (const auto& [fault, families] : part.familyAtHigher)
            for (const auto& [family, c] : families) all.familyAtHigher[fault][family].Add(c);
        violations.insert(violations.end(), part.violations.begin(), part.violations.end());
    }

    out << "\nRobustness: each fault alone, " << perCell
        << " runs per rate and box over every flashable device type. Every figure is the share of "
           "flashes that end \"Flash Complete!\" among those that \"Find Device\" let start, per "
           "box and for the lowest family at the higher rate; \"find\" is the share of runs that "
           "\"Find Device\" let start at the higher rate. "
           "Rates are per exchange; for wire noise, per bit (10^-4 and 10^-3).\n";
    out << std::left << std::setw(26) << "fault" << std::right << std::setw(30)
        << "lower rate: Prog / Telem / Serial" << std::setw(32)
        << "higher rate: Prog / Telem / Serial" << std::setw(9) << "find"
        << "   lowest family\n";
    for (std::size_t fault = 0; fault < faults.size(); ++fault)
    {
        auto& g = all.grid[fault];
        const auto three = [](const std::array<Cell, 3>& c)
        {
            std::ostringstream s;
            for (std::size_t b = 0; b < 3; ++b)
                s << (b ? " / " : "") << Percent(c[b].complete, c[b].flashes);
            return s.str();
        };
        std::string lowest = "-";
        double low = 2;
        for (const auto& [family, c] : all.familyAtHigher[fault])
        {
            const double rate = c.flashes ? double(c.complete) / double(c.flashes) : 1;
            if (rate < low)
                low = rate,
                lowest = std::string(FamilyName(family)) + " " + Percent(c.complete, c.flashes);
        }
        Cell higher;
        for (const Cell& c : g[1]) higher.Add(c);
        out << std::left << std::setw(26) << faults[fault].name << std::right << std::setw(30)
            << three(g[0]) << std::setw(32) << three(g[1]) << std::setw(9)
            << Percent(higher.flashes, higher.runs) << "   " << lowest << "\n";
    }
}
} // namespace

int RunSoak(const SoakOptions& o, const ImageStore& store, std::ostream& out)
{
    if (o.replay)
    {
        const Schedule s = MakeSchedule(*o.replay);
        out << "Schedule " << HexSeed(s.seed) << ": " << Describe(s) << "\n";
        const RunOutcome r = RunSchedule(s, store, o.tamper);
        out << "Requests: " << r.requests << "\n";
        for (const auto& m : r.messages) out << "Message: " << m << "\n";
        out << "Result: "
            << (r.complete     ? kComplete
                : r.identified ? "failed during the flash"
                               : "refused at \"Find Device\"")
            << "\n";
        out << (r.violation.empty() ? "Kept every promise.\n" : "VIOLATION: " + r.violation + "\n");
        return r.violation.empty() ? 0 : 1;
    }

    const unsigned threads =
        o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
    const auto start = std::chrono::steady_clock::now();
    auto parts = Parallel<SoakTotals>(o.schedules, threads,
                                      [&](SoakTotals& t, std::uint64_t i)
                                      {
                                          const Schedule s = MakeSchedule(
                                              SplitMix(o.seed ^ SplitMix(i)) & ~kRobustnessMark);
                                          t.Add(s, RunSchedule(s, store, o.tamper));
                                      });
    SoakTotals all;
    for (const auto& p : parts) all.Add(p);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    out << "Soak: " << o.schedules << " schedules from seed " << o.seed << " on " << threads
        << " threads in " << std::fixed << std::setprecision(1) << seconds << " s ("
        << std::setprecision(0) << double(o.schedules) / std::max(seconds, 1e-9) << " schedules/s, "
        << all.requests << " requests)\n";
    PrintTallies(out, "family", all.byFamily);
    PrintTallies(out, "box", all.byBox);
    PrintTallies(out, "fault kind (in the mix)", all.byKind);
    out << "\nMessages seen\n";
    for (const auto& [text, n] : all.messages) out << std::setw(10) << n << "  " << text << "\n";

    if (o.robustnessRuns > 0) Robustness(o, store, threads, out, all.violations);

    out << "\n" << all.violations.size() << " violations";
    if (all.violations.empty())
        out << ": no false \"Flash Complete!\", one message on every failure, every run within its "
               "bound.\n";
    else
        out << ":\n";
    for (const auto& [s, why] : all.violations)
        out << "  " << why << " -- " << Describe(s) << "\n    replay: updater-bench --soak-replay "
            << HexSeed(s.seed) << "\n";
    return all.violations.empty() ? 0 : 1;
}

} // namespace updater::bench
