// A flash is measured in two steps. First it runs on the simulated box with its wire-timed clock
// (8N1 at the box's baud rate, the USB frame, the latency timer, the device's turnaround),
// advanced without sleeping: that gives the exchanges, the link time of the same exchanges, and
// the box's record of every driver call. Then the same flash runs again and again on a driver
// that replays that record (each write checked against the recorded bytes, each read answered
// with them) and costs next to nothing, so the CPU time of those runs is the program's own.
#pragma once

#include "benchmarks/Clocks.h"
#include "benchmarks/Summary.h"
#include "link/D2xx.h"
#include "sim/SimBox.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace updater::benchmarks
{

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

} // namespace updater::benchmarks
