/*
 * Runs the soak in one of two ways. A replay runs one schedule by its seed and prints it in
 * detail. Otherwise many seeded schedules are spread over worker threads, each thread's totals are
 * merged, and the tallies and messages are printed. The robustness grid may follow, and then each
 * violation is listed with its replay command. Workers only read the shared inputs and each writes
 * its own part; the parts are merged after the join, so no locks are needed. Returns 0 when there
 * are no violations, 1 otherwise.
 */
#include "workbench/Soak.h"

#include "workbench/HeadlessRun.h"
#include "workbench/SoakTally.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <thread>

namespace updater::workbench
{

namespace
{
std::string HexSeed(std::uint64_t seed)
{
    char text[24];
    // 24 bytes holds "0x", sixteen hex digits and the terminator.
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(seed));
    return text;
}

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
                // Thread t takes t, t+threads, t+2*threads and so on: with n = 10 and 4 threads,
                // thread 1 runs 1, 5 and 9. The interleaving spreads slow indexes across all
                // threads.
                for (std::uint64_t i = t; i < n; i += threads) body(parts[t], i);
            });
    // Workers capture parts by reference, so all of them must be joined before parts is returned.
    for (auto& w : workers) w.join();
    return parts;
}

// Robustness: one fault alone at two rates, on each box, over every flashable device type. The
// faults are the kinds (at 0.1 % and 1 % per exchange) and wire noise (10^-4 and 10^-3 per bit).
void Robustness(const SoakOptions& o, const ImageStore& store, unsigned threads, std::ostream& out,
                Violations& violations)
{
    const auto table = DeviceTypeRows();
    std::vector<std::size_t> rows; // flashable rows, by their index in the table
    for (std::size_t i = 0; i < table.size(); ++i)
        if (store.Jpg(table[i].deviceType)) rows.push_back(i);
    const std::uint64_t perCell = o.robustnessRuns;
    // One cell for each fault, rate and box, each run perCell times; the decoding below relies on
    // two rates and three boxes.
    const std::uint64_t total = RobustnessFaults().size() * 2 * kSoakBoxes.size() * perCell;
    auto parts = Parallel<RobustnessTotals>(
        total, threads,
        [&](RobustnessTotals& part, std::uint64_t i)
        {
            // With perCell 3, i = 7 gives cell 2, run 1; cell 2 decodes as fault 0, rate 0, box 2.
            const std::uint64_t cell = i / perCell, run = i % perCell;
            const std::size_t fault = cell / 6, rate = (cell / 3) % 2, box = cell % 3;
            // Mixing o.seed with i gives each run its own fault seed while the whole grid stays
            // reproducible from o.seed.
            const auto faultSeed =
                static_cast<std::uint32_t>(SplitMix(o.seed * 0x100000001ull + i));
            const Schedule s =
                MakeSchedule(RobustnessSeed(fault, rate, box, rows[run % rows.size()], faultSeed));
            const RunOutcome r = RunSchedule(s, store, o.tamper);
            part.grid[fault][rate][box].Add(r);
            // Only the higher rate is broken down by family.
            if (rate == 1)
                part.familyAtHigher[fault][FamilyOf(table[rows[run % rows.size()]].deviceType)].Add(
                    r);
            if (!r.violation.empty()) part.violations.emplace_back(s, r.violation);
        });
    RobustnessTotals all;
    for (const auto& part : parts) all.Add(part);
    violations.insert(violations.end(), all.violations.begin(), all.violations.end());
    PrintRobustness(out, std::move(all), perCell);
}
} // namespace

int RunSoak(const SoakOptions& o, const ImageStore& store, std::ostream& out)
{
    // A replay returns early: schedules, seed, threads and robustnessRuns are not used, only
    // tamper.
    if (o.replay)
    {
        const Schedule s = MakeSchedule(*o.replay);
        out << "Schedule " << HexSeed(s.seed) << ": " << Describe(s) << "\n";
        const RunOutcome r = RunSchedule(s, store, o.tamper);
        out << "Requests: " << r.requests << "\n";
        for (const auto& m : r.messages) out << "Message: " << m << "\n";
        out << "Result: "
            << (r.complete     ? kFlashCompleteText
                : r.identified ? "failed during the flash"
                               : "refused at \"Find Device\"")
            << "\n";
        out << (r.violation.empty() ? "Kept every promise.\n" : "VIOLATION: " + r.violation + "\n");
        return r.violation.empty() ? 0 : 1;
    }

    // hardware_concurrency may report 0, hence the floor of one thread.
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

    // Robustness violations join the soak's list, so both are counted and printed together below.
    if (o.robustnessRuns > 0) Robustness(o, store, threads, out, all.violations);

    out << "\n" << all.violations.size() << " violations";
    if (all.violations.empty())
        out << ": no false \"Flash Complete!\", one message on every failure, every run within its "
               "bound.\n";
    else
        out << ":\n";
    for (const auto& [s, why] : all.violations)
        out << "  " << why << " -- " << Describe(s)
            << "\n    replay: updater-workbench --soak-replay " << HexSeed(s.seed) << "\n";
    return all.violations.empty() ? 0 : 1;
}

} // namespace updater::workbench
