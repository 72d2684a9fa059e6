// The figures of a measured flash, and the summary printed after the benchmarks: the software /
// link ratio per family and the other figures in plain units.
#pragma once

#include "benchmarks/Clocks.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace updater::benchmarks
{

// One "Find Device" + "Flash Device" as measured: the program's CPU time on the replay, what the
// simulated box added to it when it ran there, and the link time the wire-timed clock gave the
// same exchanges.
struct FlashFigures
{
    std::int64_t exchanges = 0;
    double programUs = 0, simUs = 0, linkUs = 0;
    double yieldUs = 0, progressUs = 0; // the window's share of programUs (window runs only)
    bool complete = false;
};

// A time of a whole flash, per exchange of it.
double PerExchange(double us, const FlashFigures& f);

// Results kept for the summary printed after the benchmarks: the last run of each name wins.
struct Summary
{
    static void Flash(const std::string& name, const FlashFigures& perFlash);
    static void Waiting(const std::string& name, const FlashFigures& f, const CpuUse& flash,
                        const CpuUse& waitsAlone);
    static void StartUp(const std::string& name, double ms);
    static void PeakRss(const std::string& name, double shownMb, double peakMb);
    static void Print(std::ostream& out);
};

// Keeps the figures of every run and gives the run of median program time: on a machine shared
// with other work a run can still be slowed (caches, frequency), and the median leaves such runs
// out where a mean would not.
class FlashTally
{
public:
    void Add(const FlashFigures& f) { runs_.push_back(f); }
    bool Empty() const { return runs_.empty(); }
    FlashFigures Median() const;

private:
    std::vector<FlashFigures> runs_;
};

} // namespace updater::benchmarks
