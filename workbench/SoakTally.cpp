/*
 * Counts soak and robustness runs, then prints the counts as tables. Each worker thread fills its
 * own Tally, SoakTotals or RobustnessTotals through the Add overloads that take one run. The
 * overloads that take another total merge those per-thread sums key by key and append their
 * violations. PrintTallies and PrintRobustness turn the counts into shares through Percent.
 */
#include "workbench/SoakTally.h"

#include "workbench/HeadlessRun.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace updater::workbench
{

namespace
{
std::string Percent(std::uint64_t part, std::uint64_t whole)
{
    // An empty row prints "-" instead of dividing by zero; otherwise 3 of 8 prints "37.5%".
    if (whole == 0) return "-";
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << 100.0 * double(part) / double(whole) << "%";
    return s.str();
}

} // namespace

const char* FamilyName(FlashFamily family)
{
    return Family(family).name;
}

void Tally::Add(const RunOutcome& r)
{
    // Each flag adds 0 or 1. A run that was not identified counts as refused at find, and one
    // identified but not complete counts as failed in flash.
    ++runs;
    complete += r.complete;
    refusedAtFind += !r.identified;
    failedInFlash += r.identified && !r.complete;
    violations += !r.violation.empty();
}

void Tally::Add(const Tally& t)
{
    runs += t.runs, complete += t.complete, refusedAtFind += t.refusedAtFind;
    failedInFlash += t.failedInFlash, violations += t.violations;
}

void SoakTotals::Add(const Schedule& s, const RunOutcome& r)
{
    const auto row = FindDeviceType(s.device.typeCode);
    // Type codes that FindDeviceType has no row for are grouped under "no row".
    byFamily[row ? FamilyName(row->family) : "no row"].Add(r);
    byBox[BoxName(s.box)].Add(r);
    // Duplicates are dropped so that a kind scheduled twice counts the run once for that kind. A
    // run with several kinds still counts under each, so the byKind runs can exceed the total.
    std::vector<sim::FaultKind> kinds = s.faults.kinds;
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    for (sim::FaultKind k : kinds) byKind[sim::FaultName(k)].Add(r);
    // Unplugging, bit errors and bursts are not in the kinds list, so they get rows of their own.
    if (s.unplugAfter >= 0) byKind["unplug"].Add(r);
    if (s.faults.bitErrorRate > 0) byKind["wire noise"].Add(r);
    if (s.faults.burstRate > 0) byKind["wire bursts"].Add(r);
    for (const auto& m : r.messages) ++messages[m];
    // A completed run also counts the completion message, on top of the messages the run recorded.
    if (r.complete) ++messages[msg::kFlashComplete];
    if (!r.violation.empty()) violations.emplace_back(s, r.violation);
    requests += static_cast<std::uint64_t>(r.requests);
}

void SoakTotals::Add(const SoakTotals& t)
{
    for (const auto& [k, v] : t.byFamily) byFamily[k].Add(v);
    for (const auto& [k, v] : t.byKind) byKind[k].Add(v);
    for (const auto& [k, v] : t.byBox) byBox[k].Add(v);
    for (const auto& [k, v] : t.messages) messages[k] += v;
    violations.insert(violations.end(), t.violations.begin(), t.violations.end());
    requests += t.requests;
}

void Cell::Add(const RunOutcome& r)
{
    ++runs;
    flashes += r.identified;
    complete += r.complete;
}

void Cell::Add(const Cell& c)
{
    runs += c.runs, flashes += c.flashes, complete += c.complete;
}

void RobustnessTotals::Add(const RobustnessTotals& t)
{
    // Each fault holds 2 rates by 3 boxes; operator[] creates a zeroed entry for a fault this
    // total has not seen yet.
    for (const auto& [fault, rates] : t.grid)
        for (std::size_t r = 0; r < 2; ++r)
            for (std::size_t b = 0; b < 3; ++b) grid[fault][r][b].Add(rates[r][b]);
    for (const auto& [fault, families] : t.familyAtHigher)
        for (const auto& [family, c] : families) familyAtHigher[fault][family].Add(c);
    violations.insert(violations.end(), t.violations.begin(), t.violations.end());
}

void PrintTallies(std::ostream& out, const char* heading, const std::map<std::string, Tally>& m)
{
    out << "\n"
        << std::left << std::setw(28) << heading << std::right << std::setw(10) << "runs"
        << std::setw(17) << msg::kFlashComplete << std::setw(14) << "refused find" << std::setw(15)
        << "failed flash" << std::setw(12) << "violations"
        << "\n";
    for (const auto& [name, t] : m)
        out << std::left << std::setw(28) << name << std::right << std::setw(10) << t.runs
            << std::setw(17) << Percent(t.complete, t.runs) << std::setw(14)
            << Percent(t.refusedAtFind, t.runs) << std::setw(15) << Percent(t.failedInFlash, t.runs)
            << std::setw(12) << t.violations << "\n";
}

// all is taken by value, so the operator[] lookups below may insert entries without changing the
// caller's totals.
void PrintRobustness(std::ostream& out, RobustnessTotals all, std::uint64_t perCell)
{
    const auto& faults = RobustnessFaults();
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
        // low starts at 2, above any share, so the first family always replaces "-". The strict
        // comparison keeps the earliest family on ties. A family with no flashes counts as 1, so
        // e.g. shares of 1 and 0.9 pick the 0.9 family.
        double low = 2;
        for (const auto& [family, c] : all.familyAtHigher[fault])
        {
            const double rate = c.flashes ? double(c.complete) / double(c.flashes) : 1;
            if (rate < low)
                low = rate,
                lowest = std::string(FamilyName(family)) + " " + Percent(c.complete, c.flashes);
        }
        Cell higher;
        // The three boxes at the higher rate are summed, so the "find" column is the share of
        // those runs that got to flash.
        for (const Cell& c : g[1]) higher.Add(c);
        out << std::left << std::setw(26) << faults[fault].name << std::right << std::setw(30)
            << three(g[0]) << std::setw(32) << three(g[1]) << std::setw(9)
            << Percent(higher.flashes, higher.runs) << "   " << lowest << "\n";
    }
}

} // namespace updater::workbench
