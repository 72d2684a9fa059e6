/*
 * Keeps each benchmark's results in maps keyed by run name, where a later report of a name
 * replaces the earlier one, and prints them after all benchmarks in four sections: per-exchange
 * flash figures, CPU use while really waiting, start-up times and peak memory. Report.cpp fills
 * the maps through the Summary functions, and Print only reads them. A section with no entries is
 * left out.
 */
#include "benchmarks/Summary.h"

#include "benchmarks/FlashCases.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <ostream>

namespace updater::benchmarks
{

double PerExchange(double us, const FlashFigures& f)
{
    // With no exchanges the per-exchange figure is 0 rather than a division by zero.
    return f.exchanges ? us / static_cast<double>(f.exchanges) : 0;
}

namespace
{
struct WaitFigures
{
    FlashFigures figures;
    CpuUse flash, alone;
};
struct Rss
{
    double shownMb, peakMb;
};
// What the summary prints, by run name.
std::map<std::string, FlashFigures> flashes;
std::map<std::string, WaitFigures> waits;
std::map<std::string, double> startUps;
std::map<std::string, Rss> rsses;
} // namespace

FlashFigures FlashTally::Median() const
{
    // Sorts a copy, so the tally keeps its runs in the order they were added.
    std::vector<FlashFigures> sorted = runs_;
    std::sort(sorted.begin(), sorted.end(),
              [](const FlashFigures& a, const FlashFigures& b)
              { return a.programUs < b.programUs; });
    // Index size / 2 is the middle run for an odd count and the upper of the two middle runs for
    // an even count: of four runs, the third fastest is returned. An empty tally gives default
    // figures.
    return sorted.empty() ? FlashFigures{} : sorted[sorted.size() / 2];
}

void Summary::Flash(const std::string& name, const FlashFigures& perFlash)
{
    flashes[name] = perFlash;
}
void Summary::Waiting(const std::string& name, const FlashFigures& f, const CpuUse& flash,
                      const CpuUse& waitsAlone)
{
    waits[name] = {f, flash, waitsAlone};
}
void Summary::StartUp(const std::string& name, double ms)
{
    startUps[name] = ms;
}
void Summary::PeakRss(const std::string& name, double shownMb, double peakMb)
{
    rsses[name] = {shownMb, peakMb};
}

void Summary::Print(std::ostream& out)
{
    out << std::fixed;
    if (!flashes.empty())
    {
        out << "\nFind Device + Flash Device per exchange (median run):\n"
            << "  program: the updater's CPU time on the instant replay of the simulated box\n"
            << "  sim box: what the simulated box itself adds when the flash runs on it\n"
            << "  link:    the wire-timed model of the same exchanges (8N1 at the box's baud "
               "rate,\n"
            << "           USB frame, latency timer, device turnaround)\n\n";
        out << std::left << std::setw(22) << "  run" << std::right << std::setw(10) << "exchanges"
            << std::setw(12) << "program us" << std::setw(10) << "sim box" << std::setw(11)
            << "link us" << std::setw(16) << "software/link" << '\n';
        // The families in their order, each followed by its window run; then the loops.
        std::vector<std::string> order;
        for (const auto& c : FlashCases())
            for (const char* prefix : {"", "window:"})
                order.push_back(prefix + std::string(c.name));
        // Loop runs follow in the map's alphabetical name order. A name that is neither a family,
        // its window run nor a "loop:" run is never printed.
        for (const auto& entry : flashes)
            if (entry.first.rfind("loop:", 0) == 0) order.push_back(entry.first);
        for (const auto& name : order)
        {
            const auto it = flashes.find(name);
            // A family whose benchmark did not run, or failed before reporting, has no entry and
            // gets no row.
            if (it == flashes.end()) continue;
            const FlashFigures& f = it->second;
            const bool window = name.rfind("window:", 0) == 0;
            // The last column is program time as a percentage of link time, and 0 when the link
            // time is 0.
            out << "  " << std::left << std::setw(20) << it->first << std::right << std::setw(10)
                << f.exchanges << std::setprecision(2) << std::setw(12)
                << PerExchange(f.programUs, f) << std::setw(10) << PerExchange(f.simUs, f)
                << std::setprecision(0) << std::setw(11) << PerExchange(f.linkUs, f)
                << std::setprecision(3) << std::setw(15)
                << (f.linkUs > 0 ? 100 * f.programUs / f.linkUs : 0) << "%"
                << (f.complete ? "" : "  NOT COMPLETE") << '\n';
            // substr(7) drops the seven letters of "window:", so "window:default" is compared with
            // the "default" row. The extra time per exchange is the difference in their program
            // times divided by the window run's exchanges.
            const auto core = flashes.find(window ? name.substr(7) : "");
            if (window && f.exchanges && core != flashes.end())
                out << std::setprecision(2) << "    the window adds "
                    << PerExchange(f.programUs - core->second.programUs, f)
                    << " us per exchange to the core's (wall time in its Yield "
                    << PerExchange(f.yieldUs, f) << " us, in its progress bar "
                    << PerExchange(f.progressUs, f) << " us)\n";
        }
    }
    if (!waits.empty())
    {
        out << "\nA wire-timed flash with real waiting: CPU time of the whole process / wall "
               "time,\n"
            << "beside the same waits replayed alone (what sleeping and waking costs here)\n";
        // Waiting rows come in the map's name order, and window runs also show their Yield and
        // progress-bar time per exchange.
        for (const auto& [name, w] : waits)
        {
            out << "  " << std::left << std::setw(20) << name << std::right << std::setprecision(2)
                << std::setw(6) << w.flash.Percent() << "% of a core over " << w.flash.wallS
                << " s (link time " << w.figures.linkUs / 1e6 << " s); the same waits alone "
                << w.alone.Percent() << "%\n";
            if (name.rfind("window:", 0) == 0)
                out << "    the window's Yield " << PerExchange(w.figures.yieldUs, w.figures)
                    << " us, its progress bar " << PerExchange(w.figures.progressUs, w.figures)
                    << " us per exchange\n";
        }
    }
    if (!startUps.empty())
    {
        out << "\nStart-up: process start to the window shown (instant simulated box)\n";
        for (const auto& [name, ms] : startUps)
            out << "  " << std::left << std::setw(20) << name << std::right << std::setprecision(1)
                << std::setw(8) << ms << " ms\n";
        const auto updater = startUps.find("updater"), bare = startUps.find("bare process");
        // The ratio is printed only when both start-ups were measured and the bare process took
        // some time.
        if (updater != startUps.end() && bare != startUps.end() && bare->second > 0)
            out << "  updater / bare process: " << std::setprecision(1)
                << updater->second / bare->second << '\n';
    }
    if (!rsses.empty())
    {
        out << "\nPeak resident memory of the updater (instant simulated box)\n";
        for (const auto& [name, r] : rsses)
            out << "  " << std::left << std::setw(20) << name << std::right << std::setprecision(1)
                << std::setw(7) << r.peakMb << " MB after the flash (" << r.shownMb
                << " MB when the window was shown)\n";
    }
    // Returns the stream to its default floating-point notation after the fixed format set at the
    // start.
    out.unsetf(std::ios::floatfield);
}

} // namespace updater::benchmarks
