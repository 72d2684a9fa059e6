// What the benchmarks share: the families they flash, a driver that keeps the simulated box's
// own time apart from the program's, a window that does nothing, and the record of results that
// the summary prints after the run.
//
// The link time beside the program's time is the simulated box's wire-timed clock (8N1 at the
// box's baud rate, the USB frame, the latency timer, the device's turnaround), advanced without
// sleeping: the box answers at once and the clock says what the same exchanges cost on the wire.
#pragma once

#include "link/D2xx.h"
#include "protocol/Controls.h"
#include "sim/SimBox.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace updater::benchmarks
{

using Clock = std::chrono::steady_clock;

inline std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}
// CPU time of the whole process (every thread, user and system) against wall time.
struct CpuUse
{
    double wallS = 0, cpuS = 0;
    double Percent() const { return wallS > 0 ? 100 * cpuS / wallS : 0; }
};
class CpuMeter
{
public:
    CpuMeter();
    CpuUse Stop() const;

private:
    CpuUse start_;
};

// A family as the benchmarks flash it: the device connected and the box it hangs on.
struct FlashCase
{
    const char* name; // "default", "105", ...
    std::uint8_t typeCode;
    std::uint8_t installedVersion; // decides the expander's low range
    sim::BoxKind box = sim::BoxKind::DeviceProgrammer;
};
const std::vector<FlashCase>& FlashCases();
const FlashCase& FindCase(const std::string& name);
sim::DeviceSetup SetupFor(const FlashCase& c);

// Forwards every call to the simulated box and adds up the time spent inside it, so that the
// program's own time is the whole less what the simulated box took.
class TimedDriver : public D2xx
{
public:
    explicit TimedDriver(D2xx& inner) : inner_(inner) {}
    std::int64_t insideNs = 0;
    std::int64_t calls = 0;

    FtStatus OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle) override;
    FtStatus SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode) override;
    FtStatus SetBaudRate(FtHandle h, std::uint32_t baud) override;
    FtStatus SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t xon,
                            std::uint8_t xoff) override;
    FtStatus SetLatencyTimer(FtHandle h, std::uint8_t ms) override;
    FtStatus SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize) override;
    FtStatus SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                    std::uint8_t parity) override;
    FtStatus SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn, std::uint8_t error,
                      std::uint8_t errorOn) override;
    FtStatus SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs) override;
    FtStatus Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written) override;
    FtStatus Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got) override;
    FtStatus Purge(FtHandle h, std::uint32_t mask) override;
    FtStatus Close(FtHandle h) override;
    std::string Name() const override { return inner_.Name(); }

private:
    template <typename Call> FtStatus Timed(Call call)
    {
        const std::int64_t start = NowNs();
        const FtStatus status = call();
        insideNs += NowNs() - start;
        ++calls;
        return status;
    }
    D2xx& inner_;
};

// The window with nothing behind it: what the core costs without any toolkit. It keeps only
// what tells whether the flash came out right.
class NullControls : public Controls
{
public:
    std::string statusText;
    int messages = 0;
    bool flashButton = false;

    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string& text) override { statusText = text; }
    void SetDeviceName(const std::string&) override {}
    void ShowPicture(int) override {}
    void SetButtonVisible(int index, bool visible) override
    {
        if (index == 1) flashButton = visible;
    }
    void SetButtonEnabled(int, bool) override {}
    void SetProgressVisible(bool) override {}
    void SetProgressMaximum(int) override {}
    void SetProgressValue(float) override {}
    void MessageBox(const std::string&, const std::string&) override { ++messages; }
    void Yield() override {}
    void UnloadWindow() override {}
};

// One "Find Device" + "Flash Device" as measured: the program's time without the simulated
// box's, the box's, and the link time the wire-timed clock gave the same exchanges.
struct FlashFigures
{
    std::int64_t exchanges = 0;
    double programUs = 0, simUs = 0, linkUs = 0;
    double yieldUs = 0, progressUs = 0; // the window's share of programUs (window runs only)
    bool complete = false;
};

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

// Measures what `clicks` does on a box whose link is open: the program's time, the simulated
// box's, the exchanges and the link time the wire-timed clock gave them.
template <typename Clicks>
FlashFigures Measure(sim::SimBox& box, TimedDriver& driver, Clicks clicks)
{
    driver.insideNs = 0;
    const std::uint64_t link0 = box.clock.NowUs();
    const int exchanges0 = box.device->ExchangeCount();
    const std::int64_t t0 = NowNs();
    clicks();
    const std::int64_t t1 = NowNs();
    FlashFigures f;
    f.exchanges = box.device->ExchangeCount() - exchanges0;
    f.simUs = static_cast<double>(driver.insideNs) / 1e3;
    f.programUs = static_cast<double>(t1 - t0 - driver.insideNs) / 1e3;
    f.linkUs = static_cast<double>(box.clock.NowUs() - link0);
    return f;
}

// Keeps the figures of every run and gives the run of median program time: on a machine shared
// with other work, a run that was preempted part-way shows wall time that is not the program's,
// and the median leaves such runs out where a mean would not.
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

// `flash` (returning its FlashFigures) on the box with real waiting: the CPU the whole process
// used beside the same waits alone. Reported as counters and for the summary.
template <typename Flash>
void MeasureWaiting(benchmark::State& state, const std::string& name, sim::SimBox& box,
                    Flash flash);
void ReportWaiting(benchmark::State& state, const std::string& name, const FlashFigures& f,
                   const CpuUse& used, const CpuUse& alone);

template <typename Flash>
void MeasureWaiting(benchmark::State& state, const std::string& name, sim::SimBox& box, Flash flash)
{
    box.clock.timing.sleepReal = true;
    const std::size_t from = box.log.size();
    const std::uint64_t startUs = box.clock.NowUs();
    const CpuMeter meter;
    const FlashFigures f = flash();
    const CpuUse used = meter.Stop();
    box.clock.timing.sleepReal = false;
    ReportWaiting(state, name, f, used, f.complete ? ReplayWaits(box, from, startUs) : CpuUse{});
}

} // namespace updater::benchmarks
