// What the support log costs: the same flashes on the simulated bench (instant clock), with the
// null sink and with the stream sink writing to a file, interleaved in one run. Prints the
// median time of each and their ratio; it asserts nothing about time.
//
//   support-log-cost [rounds]
#include "fixture/SimulatedUpdater.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace updater;

// One find and flash of device type 1 on the Device Programmer; with `faultRate` the device
// garbles that share of its replies (the same seeded schedule every time), so the range loops
// retry and the log gets its attempt lines.
double FlashSeconds(SupportLog& log, double faultRate)
{
    sim::DeviceSetup setup;
    setup.typeCode = 1;
    workbench::SimulatedUpdater b(BoxKind::DeviceProgrammer, setup);
    b.link.SetLog(log);
    if (!b.Start()) std::abort();
    sim::FaultPlan plan;
    plan.rate = faultRate;
    plan.seed = 7;
    plan.kinds = {sim::FaultKind::WrongByte, sim::FaultKind::WrongChecksum,
                  sim::FaultKind::RefusedWrite, sim::FaultKind::NoReply};
    plan.onlyCommand = faultRate > 0 ? "WM" : "";
    b.Device().SetFaults(plan);
    const auto start = std::chrono::steady_clock::now();
    b.FindAndFlash();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (b.ui.statusText != "Flash Complete!") std::fprintf(stderr, "flash did not complete\n");
    return took.count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::FILE* file = std::tmpfile();
    if (!file) return 1;
    StreamSupportLog stream(file);
    for (double rate : {0.0, 0.02})
    {
        std::vector<double> without, with;
        for (int i = 0; i < rounds; ++i)
        {
            // Alternate which goes first, so neither gains from a warm cache.
            if (i % 2 == 0) without.push_back(FlashSeconds(NullSupportLog(), rate));
            with.push_back(FlashSeconds(stream, rate));
            if (i % 2 == 1) without.push_back(FlashSeconds(NullSupportLog(), rate));
        }
        const double a = Median(without), b = Median(with);
        std::printf("fault rate %.2f: without log %.3f ms, with log %.3f ms, ratio %.3f\n", rate,
                    a * 1e3, b * 1e3, b / a);
    }
    std::printf("log lines written: %ld bytes\n", std::ftell(file));
    std::fclose(file);
    return 0;
}
