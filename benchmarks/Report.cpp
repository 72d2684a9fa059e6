/*
 * Turns a measured flash into Google Benchmark counters and summary entries, counts failures so
 * the program's exit status can reflect them, and replays a box's recorded waits with real
 * sleeping to give the CPU cost of waiting alone.
 */
#include "benchmarks/Report.h"

#include <benchmark/benchmark.h>
#include <thread>

namespace updater::benchmarks
{

CpuUse ReplayWaits(const sim::SimBox& box, std::size_t from, std::uint64_t startUs)
{
    const CpuMeter meter;
    std::uint64_t at = startUs;
    for (std::size_t i = from; i < box.log.size(); ++i)
    {
        // Sleeps only the gap past the latest time reached, and the max keeps that mark from going
        // back: from a start of 100 us, calls at 150, 120 and 200 sleep 50, 0 and 50 us.
        if (box.log[i].atUs > at)
            std::this_thread::sleep_for(std::chrono::microseconds(box.log[i].atUs - at));
        at = std::max(at, box.log[i].atUs);
    }
    return meter.Stop();
}

namespace
{
int failures = 0;
}

void Fail(benchmark::State& state, const std::string& why)
{
    ++failures;
    state.SkipWithError(why.c_str());
}

int Failures()
{
    return failures;
}

void ReportWaiting(benchmark::State& state, const std::string& name, const FlashFigures& f,
                   const CpuUse& used, const CpuUse& alone)
{
    if (!f.complete)
    {
        Fail(state, "the flash did not complete");
        return;
    }
    state.SetIterationTime(used.wallS);
    state.counters["cpu_%"] = used.Percent();
    state.counters["waits_alone_cpu_%"] = alone.Percent();
    state.counters["link_s"] = f.linkUs / 1e6;
    Summary::Waiting(name, f, used, alone);
}

void ReportFlash(benchmark::State& state, const std::string& name, const FlashTally& tally)
{
    // With no runs, no counters are set and nothing goes to the summary.
    if (tally.Empty()) return;
    const FlashFigures m = tally.Median();
    state.counters["exchanges"] = static_cast<double>(m.exchanges);
    state.counters["program_us/exch"] = PerExchange(m.programUs, m);
    state.counters["box_us/exch"] = PerExchange(m.simUs, m);
    state.counters["link_us/exch"] = PerExchange(m.linkUs, m);
    state.counters["software/link"] = m.linkUs > 0 ? m.programUs / m.linkUs : 0;
    Summary::Flash(name, m);
}

} // namespace updater::benchmarks
