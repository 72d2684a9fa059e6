// What the benchmarks share: the families they flash, an instant stand-in driver, a window that
// does nothing, and the record of results that the summary prints after the run.
//
// A flash is measured in two steps. First it runs on the simulated box with its wire-timed clock
// (8N1 at the box's baud rate, the USB frame, the latency timer, the device's turnaround),
// advanced without sleeping: that gives the exchanges, the link time of the same exchanges, and
// the box's record of every driver call. Then the same flash runs again and again on a driver
// that replays that record (each write checked against the recorded bytes, each read answered
// with them) and costs next to nothing, so the CPU time of those runs is the program's own.
#pragma once

#include "images/ImageStore.h"
#include "link/D2xx.h"
#include "protocol/Controls.h"
#include "sim/SimBox.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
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
// CPU time of the whole process: every thread, user and system.
std::int64_t ProcessCpuNs();

// CPU time of the whole process against wall time.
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
// The simulated box of a case: wire-timed, not waiting.
std::unique_ptr<sim::SimBox> BoxFor(const FlashCase& c);
// The built-in data, loaded once.
const ImageStore& Store();

// Replays the simulated box's record of a session as a driver: each call must be the next one
// recorded, a write must carry the recorded bytes, a read gets the recorded bytes and status.
// Anything else is a divergence: the call fails with FT_IO_ERROR and Diverged() says so.
class ReplayDriver : public D2xx
{
public:
    explicit ReplayDriver(const std::vector<sim::DriverCall>& log);
    // Goes back to the call at this position of the record (for repeating a stretch of it).
    void Rewind(std::size_t position) { next_ = position; }
    std::size_t Position() const { return next_; }
    bool Diverged() const { return diverged_; }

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
    std::string Name() const override { return "replay of the simulated box"; }

private:
    enum class Kind : std::uint8_t
    {
        OpenEx,
        Write,
        Read,
        Other,
    };
    struct Call
    {
        Kind kind;
        FtStatus result;
        std::uint32_t offset, length; // the call's bytes in bytes_
    };
    const Call* Next(Kind kind);
    FtStatus Plain();

    std::vector<Call> calls_;
    std::vector<std::uint8_t> bytes_;
    std::size_t next_ = 0;
    bool diverged_ = false;
    int handleTag_ = 0;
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

// What a run on the simulated box gives the replays: the box's record, and the exchanges, link
// time and CPU time of the measured stretch of it (calls from `from` on).
struct Recording
{
    std::vector<sim::DriverCall> log;
    std::size_t from = 0;
    std::int64_t exchanges = 0;
    double linkUs = 0, cpuUs = 0;
    bool complete = false;
};

// Runs `work` on the box (its link open) and records it.
template <typename Work> Recording Record(sim::SimBox& box, Work work)
{
    Recording r;
    r.from = box.log.size();
    const std::uint64_t link0 = box.clock.NowUs();
    const int exchanges0 = box.device->ExchangeCount();
    const std::int64_t cpu0 = ProcessCpuNs();
    r.complete = work();
    r.cpuUs = static_cast<double>(ProcessCpuNs() - cpu0) / 1e3;
    r.exchanges = box.device->ExchangeCount() - exchanges0;
    r.linkUs = static_cast<double>(box.clock.NowUs() - link0);
    r.log = box.log;
    return r;
}

// Runs `work` on the replay of `recording` and returns the figures of that run: the program's
// CPU time (every thread of the process), the recording's exchanges and link time, and what the
// simulated box added to the recording run.
template <typename Work> FlashFigures Replayed(const Recording& recording, Work work)
{
    const std::int64_t cpu0 = ProcessCpuNs();
    const bool complete = work();
    FlashFigures f;
    f.programUs = static_cast<double>(ProcessCpuNs() - cpu0) / 1e3;
    f.complete = complete;
    f.exchanges = recording.exchanges;
    f.linkUs = recording.linkUs;
    f.simUs = std::max(0.0, recording.cpuUs - f.programUs);
    return f;
}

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
