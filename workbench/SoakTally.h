// What the soak counts, per thread and then in sum, and the tables it prints from the counts.
#pragma once

#include "devices/DeviceTypeTable.h"
#include "workbench/SoakRun.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace updater::workbench
{

// The runs of one family, box or fault kind, and how they ended.
struct Tally
{
    std::uint64_t runs = 0, complete = 0, refusedAtFind = 0, failedInFlash = 0, violations = 0;
    void Add(const RunOutcome& r);
    void Add(const Tally& t);
};

using Violations = std::vector<std::pair<Schedule, std::string>>;

// The soak schedules' counts, by family, box and fault kind, and every message seen.
struct SoakTotals
{
    std::map<std::string, Tally> byFamily, byKind, byBox;
    std::map<std::string, std::uint64_t> messages;
    Violations violations;
    std::uint64_t requests = 0;
    void Add(const Schedule& s, const RunOutcome& r);
    void Add(const SoakTotals& t);
};

// Robustness: the runs of one fault alone at one rate on one box.
struct Cell
{
    std::uint64_t runs = 0, flashes = 0, complete = 0; // flashes: runs that got to "Flash Device"
    void Add(const RunOutcome& r);
    void Add(const Cell& c);
};

struct RobustnessTotals
{
    std::map<std::size_t, std::array<std::array<Cell, 3>, 2>> grid;    // [fault][rate][box]
    std::map<std::size_t, std::map<FlashFamily, Cell>> familyAtHigher; // [fault][family]
    Violations violations;
    void Add(const RobustnessTotals& t);
};

// A table of tallies under its heading: runs, and the share of each ending.
void PrintTallies(std::ostream& out, const char* heading, const std::map<std::string, Tally>& m);
// The robustness table: per fault, the share of flashes that complete at each rate on each box.
void PrintRobustness(std::ostream& out, RobustnessTotals all, std::uint64_t perCell);

const char* FamilyName(FlashFamily family);

} // namespace updater::workbench
