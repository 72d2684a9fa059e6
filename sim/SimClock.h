// Time on the simulated bench. Tests run on a virtual clock: a read time-out costs no real
// time. The bench can run wire-timed (each transfer costs what it would on the real line:
// 8N1 at the box's baud rate, 1 ms USB frames, the latency timer, the device's turnaround) and
// can also sleep that time for real, so a simulated flash takes about as long as a real one.
#pragma once

#include <cstdint>

namespace updater::sim
{

struct SimTiming
{
    bool wireTimed = false; // transfers cost wire time; otherwise only time-outs cost time
    bool sleepReal = false; // also sleep for the simulated time (the bench's window)
    std::uint32_t deviceTurnaroundUs = 300;
};

class SimClock
{
public:
    std::uint64_t NowUs() const { return nowUs_; }
    // Moves the clock on to t (never back); sleeps that long when the timing asks for it.
    void AdvanceTo(std::uint64_t t);
    void Advance(std::uint64_t us) { AdvanceTo(nowUs_ + us); }
    SimTiming timing;

private:
    std::uint64_t nowUs_ = 0;
};

} // namespace updater::sim
