// The clocks the benchmarks read: wall time and the CPU time of the whole process.
#pragma once

#include <chrono>
#include <cstdint>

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

} // namespace updater::benchmarks
