// What a benchmark reports to Google Benchmark besides its time: a failure, the per-exchange
// counters of a flash, and the CPU taken by a flash that really waits out its link time.
#pragma once

#include "benchmarks/Clocks.h"
#include "benchmarks/Summary.h"
#include "sim/SimBox.h"

#include <cstdint>
#include <string>

namespace benchmark
{
class State;
}

namespace updater::benchmarks
{

// Ends a benchmark as failed (a flash that did not complete, a probe that did not start); the
// program then exits with status 1.
void Fail(benchmark::State& state, const std::string& why);
int Failures();

// Sets the per-exchange counters of a flash benchmark and records it for the summary.
void ReportFlash(benchmark::State& state, const std::string& name, const FlashTally& tally);

// The same waits as the box's calls since call `from` took, one after another with nothing else
// to do: what the waiting alone costs this machine, the reference for a flash with real waiting.
CpuUse ReplayWaits(const sim::SimBox& box, std::size_t from, std::uint64_t startUs);

// `work` (a whole flash, true when it completed; it may add the window's figures to the ones it
// is given) on the box with real waiting: the CPU the whole process used beside the same waits
// alone. Reported as counters and for the summary.
void ReportWaiting(benchmark::State& state, const std::string& name, const FlashFigures& f,
                   const CpuUse& used, const CpuUse& alone);

template <typename Work>
void MeasureWaiting(benchmark::State& state, const std::string& name, sim::SimBox& box, Work work)
{
    box.clock.timing.sleepReal = true;
    const std::size_t from = box.log.size();
    const std::uint64_t link0 = box.clock.NowUs();
    const int exchanges0 = box.device->ExchangeCount();
    FlashFigures f;
    const CpuMeter meter;
    f.complete = work(f);
    const CpuUse used = meter.Stop();
    box.clock.timing.sleepReal = false;
    f.exchanges = box.device->ExchangeCount() - exchanges0;
    f.linkUs = static_cast<double>(box.clock.NowUs() - link0);
    ReportWaiting(state, name, f, used, f.complete ? ReplayWaits(box, from, link0) : CpuUse{});
}

} // namespace updater::benchmarks
