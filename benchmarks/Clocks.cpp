#include "benchmarks/Clocks.h"

#include <ctime>

namespace updater::benchmarks
{

std::int64_t ProcessCpuNs()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<std::int64_t>(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec;
}

namespace
{
CpuUse Now()
{
    return {static_cast<double>(NowNs()) / 1e9, static_cast<double>(ProcessCpuNs()) / 1e9};
}
} // namespace

CpuMeter::CpuMeter() : start_(Now()) {}

CpuUse CpuMeter::Stop() const
{
    const CpuUse now = Now();
    return {now.wallS - start_.wallS, now.cpuS - start_.cpuS};
}

} // namespace updater::benchmarks
