#include "bench/Rig.h"

#include "identify/DeviceTypeTable.h"
#include "images/BuiltInImages.h"
#include "workbench/HeadlessRun.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <map>
#include <ostream>
#include <stdexcept>
#include <thread>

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

CpuUse ReplayWaits(const sim::SimBox& box, std::size_t from, std::uint64_t startUs)
{
    const CpuMeter meter;
    std::uint64_t at = startUs;
    for (std::size_t i = from; i < box.log.size(); ++i)
    {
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

const std::vector<FlashCase>& FlashCases()
{
    // Installed version 0x17 is the last that gets the expander's low range rewritten.
    static const std::vector<FlashCase> cases{
        {"default", 1, 0x17},       {"default/serial", 1, 0x17, sim::BoxKind::SerialLink},
        {"105", 9, 0x17},           {"106", 12, 0x17},
        {"108", 3, 0x17},           {"107", 17, 0x17},
        {"expander/low", 32, 0x17}, {"expander", 32, 0x18},
    };
    return cases;
}

const FlashCase& FindCase(const std::string& name)
{
    for (const auto& c : FlashCases())
        if (name == c.name) return c;
    throw std::invalid_argument("no flash case " + name);
}

const ImageStore& Store()
{
    static const BuiltInImages store;
    return store;
}

std::unique_ptr<sim::SimBox> BoxFor(const FlashCase& c)
{
    auto box = std::make_unique<sim::SimBox>(c.box, SetupFor(c));
    box->clock.timing.wireTimed = true; // the clock models the link; nothing waits
    return box;
}

sim::DeviceSetup SetupFor(const FlashCase& c)
{
    sim::DeviceSetup setup = bench::BenchSetupFor(*FindDeviceType(c.typeCode));
    setup.installedVersion = c.installedVersion;
    return setup;
}

ReplayDriver::ReplayDriver(const std::vector<sim::DriverCall>& log)
{
    calls_.reserve(log.size());
    for (const auto& c : log)
    {
        const Kind kind = c.name == "OpenEx"  ? Kind::OpenEx
                          : c.name == "Write" ? Kind::Write
                          : c.name == "Read"  ? Kind::Read
                                              : Kind::Other;
        calls_.push_back({kind, c.result, static_cast<std::uint32_t>(bytes_.size()),
                          static_cast<std::uint32_t>(c.bytes.size())});
        bytes_.insert(bytes_.end(), c.bytes.begin(), c.bytes.end());
    }
}

const ReplayDriver::Call* ReplayDriver::Next(Kind kind)
{
    if (next_ >= calls_.size() || calls_[next_].kind != kind)
    {
        diverged_ = true;
        return nullptr;
    }
    return &calls_[next_++];
}

FtStatus ReplayDriver::Plain()
{
    const Call* c = Next(Kind::Other);
    return c ? c->result : FT_IO_ERROR;
}

FtStatus ReplayDriver::OpenEx(const void*, std::uint32_t, FtHandle* handle)
{
    const Call* c = Next(Kind::OpenEx);
    if (!c) return FT_IO_ERROR;
    if (c->result == FT_OK) *handle = &handleTag_;
    return c->result;
}
FtStatus ReplayDriver::SetBitMode(FtHandle, std::uint8_t, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetBaudRate(FtHandle, std::uint32_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetFlowControl(FtHandle, std::uint16_t, std::uint8_t, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetLatencyTimer(FtHandle, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetUSBParameters(FtHandle, std::uint32_t, std::uint32_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetDataCharacteristics(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetChars(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetTimeouts(FtHandle, std::uint32_t, std::uint32_t)
{
    return Plain();
}
FtStatus ReplayDriver::Purge(FtHandle, std::uint32_t)
{
    return Plain();
}
FtStatus ReplayDriver::Close(FtHandle)
{
    return Plain();
}

FtStatus ReplayDriver::Write(FtHandle, const void* buf, std::uint32_t n, std::uint32_t* written)
{
    if (written) *written = 0;
    const Call* c = Next(Kind::Write);
    if (!c) return FT_IO_ERROR;
    if (c->result == FT_OK && (c->length != n || std::memcmp(buf, &bytes_[c->offset], n) != 0))
    {
        diverged_ = true;
        return FT_IO_ERROR;
    }
    if (written && c->result == FT_OK) *written = n;
    return c->result;
}

FtStatus ReplayDriver::Read(FtHandle, void* buf, std::uint32_t n, std::uint32_t* got)
{
    if (got) *got = 0;
    const Call* c = Next(Kind::Read);
    if (!c) return FT_IO_ERROR;
    if (c->length > n)
    {
        diverged_ = true;
        return FT_IO_ERROR;
    }
    if (c->length) std::memcpy(buf, &bytes_[c->offset], c->length);
    if (got) *got = c->length;
    return c->result;
}

namespace
{
double PerExchange(double us, const FlashFigures& f)
{
    return f.exchanges ? us / static_cast<double>(f.exchanges) : 0;
}
struct WaitFigures
{
    FlashFigures figures;
    CpuUse flash, alone;
};
struct Rss
{
    double shownMb, peakMb;
};
// What the summary prints, by run name.
std::map<std::string, FlashFigures> flashes;
std::map<std::string, WaitFigures> waits;
std::map<std::string, double> startUps;
std::map<std::string, Rss> rsses;
} // namespace

FlashFigures FlashTally::Median() const
{
    std::vector<FlashFigures> sorted = runs_;
    std::sort(sorted.begin(), sorted.end(),
              [](const FlashFigures& a, const FlashFigures& b)
              { return a.programUs < b.programUs; });
    return sorted.empty() ? FlashFigures{} : sorted[sorted.size() / 2];
}

void ReportFlash(benchmark::State& state, const std::string& name, const FlashTally& tally)
{
    if (tally.Empty()) return;
    const FlashFigures m = tally.Median();
    state.counters["exchanges"] = static_cast<double>(m.exchanges);
    state.counters["program_us/exch"] = PerExchange(m.programUs, m);
    state.counters["box_us/exch"] = PerExchange(m.simUs, m);
    state.counters["link_us/exch"] = PerExchange(m.linkUs, m);
    state.counters["software/link"] = m.linkUs > 0 ? m.programUs / m.linkUs : 0;
    Summary::Flash(name, m);
}

void Summary::Flash(const std::string& name, const FlashFigures& perFlash)
{
    flashes[name] = perFlash;
}
void Summary::Waiting(const std::string& name, const FlashFigures& f, const CpuUse& flash,
                      const CpuUse& waitsAlone)
{
    waits[name] = {f, flash, waitsAlone};
}
void Summary::StartUp(const std::string& name, double ms)
{
    startUps[name] = ms;
}
void Summary::PeakRss(const std::string& name, double shownMb, double peakMb)
{
    rsses[name] = {shownMb, peakMb};
}

void Summary::Print(std::ostream& out)
{
    out << std::fixed;
    if (!flashes.empty())
    {
        out << "\nFind Device + Flash Device per exchange (median run):\n"
            << "  program: the updater's CPU time on the instant replay of the simulated box\n"
            << "  sim box: what the simulated box itself adds when the flash runs on it\n"
            << "  link:    the wire-timed model of the same exchanges (8N1 at the box's baud "
               "rate,\n"
            << "           USB frame, latency timer, device turnaround)\n\n";
        out << std::left << std::setw(22) << "  run" << std::right << std::setw(10) << "exchanges"
            << std::setw(12) << "program us" << std::setw(10) << "sim box" << std::setw(11)
            << "link us" << std::setw(16) << "software/link" << '\n';
        // The families in their order, each followed by its window run; then the loops.
        std::vector<std::string> order;
        for (const auto& c : FlashCases())
            for (const char* prefix : {"", "window:"})
                order.push_back(prefix + std::string(c.name));
        for (const auto& entry : flashes)
            if (entry.first.rfind("loop:", 0) == 0) order.push_back(entry.first);
        for (const auto& name : order)
        {
            const auto it = flashes.find(name);
            if (it == flashes.end()) continue;
            const FlashFigures& f = it->second;
            const bool window = name.rfind("window:", 0) == 0;
            out << "  " << std::left << std::setw(20) << it->first << std::right << std::setw(10)
                << f.exchanges << std::setprecision(2) << std::setw(12)
                << PerExchange(f.programUs, f) << std::setw(10) << PerExchange(f.simUs, f)
                << std::setprecision(0) << std::setw(11) << PerExchange(f.linkUs, f)
                << std::setprecision(3) << std::setw(15)
                << (f.linkUs > 0 ? 100 * f.programUs / f.linkUs : 0) << "%"
                << (f.complete ? "" : "  NOT COMPLETE") << '\n';
            const auto core = flashes.find(window ? name.substr(7) : "");
            if (window && f.exchanges && core != flashes.end())
                out << std::setprecision(2) << "    the window adds "
                    << PerExchange(f.programUs - core->second.programUs, f)
                    << " us per exchange to the core's (wall time in its Yield "
                    << PerExchange(f.yieldUs, f) << " us, in its progress bar "
                    << PerExchange(f.progressUs, f) << " us)\n";
        }
    }
    if (!waits.empty())
    {
        out << "\nA wire-timed flash with real waiting: CPU time of the whole process / wall "
               "time,\n"
            << "beside the same waits replayed alone (what sleeping and waking costs here)\n";
        for (const auto& [name, w] : waits)
        {
            out << "  " << std::left << std::setw(20) << name << std::right << std::setprecision(2)
                << std::setw(6) << w.flash.Percent() << "% of a core over " << w.flash.wallS
                << " s (link time " << w.figures.linkUs / 1e6 << " s); the same waits alone "
                << w.alone.Percent() << "%\n";
            if (name.rfind("window:", 0) == 0)
                out << "    the window's Yield " << PerExchange(w.figures.yieldUs, w.figures)
                    << " us, its progress bar " << PerExchange(w.figures.progressUs, w.figures)
                    << " us per exchange\n";
        }
    }
    if (!startUps.empty())
    {
        out << "\nStart-up: process start to the window shown (instant simulated box)\n";
        for (const auto& [name, ms] : startUps)
            out << "  " << std::left << std::setw(20) << name << std::right << std::setprecision(1)
                << std::setw(8) << ms << " ms\n";
        const auto updater = startUps.find("updater"), bare = startUps.find("bare process");
        if (updater != startUps.end() && bare != startUps.end() && bare->second > 0)
            out << "  updater / bare process: " << std::setprecision(1)
                << updater->second / bare->second << '\n';
    }
    if (!rsses.empty())
    {
        out << "\nPeak resident memory of the updater (instant simulated box)\n";
        for (const auto& [name, r] : rsses)
            out << "  " << std::left << std::setw(20) << name << std::right << std::setprecision(1)
                << std::setw(7) << r.peakMb << " MB after the flash (" << r.shownMb
                << " MB when the window was shown)\n";
    }
    out.unsetf(std::ios::floatfield);
}

} // namespace updater::benchmarks
