// updater-benchmarks: the program's own time beside the modelled link time, the window's share,
// the CPU taken while the link is busy, start-up and memory. Google Benchmark's options apply
// (--benchmark_filter=..., --benchmark_min_time=...); after the runs a summary prints the
// software / link ratio per family and the other figures in plain units.
#include "benchmarks/Report.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <iostream>

namespace updater::benchmarks
{
int RegisterFlashBenchmarks();
int RegisterFrameBenchmarks();
int RegisterWindowBenchmarks();
int RegisterStartupBenchmarks();
} // namespace updater::benchmarks

int main(int argc, char** argv)
{
    // The window runs offscreen unless a platform is chosen; the probe inherits the choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QApplication app(argc, argv);

    using namespace updater::benchmarks;
    RegisterFlashBenchmarks();
    RegisterFrameBenchmarks();
    RegisterWindowBenchmarks();
    RegisterStartupBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    Summary::Print(std::cout);
    benchmark::Shutdown();
    return Failures() == 0 ? 0 : 1;
}
