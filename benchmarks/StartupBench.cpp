// Start-up and memory of the whole program: updater-startup-probe is the updater's own start-up
// on the instant simulated box. Its time from process start to the window shown is set beside
// the start of a bare process (/bin/true, to its end) on the same machine; its peak resident
// memory is taken when the window is shown and after a flash of each family.
#include "benchmarks/Clocks.h"
#include "benchmarks/FlashCases.h"
#include "benchmarks/Report.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace updater::benchmarks
{

namespace
{
struct Spawned
{
    std::int64_t startNs = 0, endNs = 0; // before the spawn; after the process ended
    int status = -1;
    std::map<std::string, std::string> fields; // "key=value" words of its output
    std::string output;
};

// A temporary directory of this run's own for the probes: the updater's running-instance lock
// lives in the temporary directory, and a probe must neither wait on an updater that runs on
// the machine (or in a test) nor keep one from starting.
class ProbeTemp
{
public:
    ProbeTemp()
    {
        std::string pattern = "/tmp/updater-benchmarks-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ProbeTemp()
    {
        if (path_.empty()) return;
        std::filesystem::remove_all(path_);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::vector<char*> ProbeEnvironment()
{
    static const ProbeTemp temp;
    static std::vector<std::string> strings;
    static std::vector<char*> env;
    if (env.empty())
    {
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("TMPDIR=", 0) != 0) strings.emplace_back(*e);
        if (!temp.Path().empty()) strings.push_back("TMPDIR=" + temp.Path());
        for (auto& text : strings) env.push_back(text.data());
        env.push_back(nullptr);
    }
    return env;
}

Spawned Spawn(const std::vector<std::string>& argv)
{
    Spawned s;
    int fds[2];
    if (pipe(fds) != 0) return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO); // for the failure text
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
#ifdef UPDATER_EMULATOR
    // A cross build's probe runs through its emulator (the bare process is this machine's own).
    if (argv[0] == UPDATER_STARTUP_PROBE) args.push_back(const_cast<char*>(UPDATER_EMULATOR));
#endif
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    s.startNs = NowNs();
    std::vector<char*> env = ProbeEnvironment();
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        s.output.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (spawned == 0) waitpid(pid, &s.status, 0);
    s.endNs = NowNs();
    std::istringstream words(s.output);
    for (std::string word; words >> word;)
        if (const auto eq = word.find('='); eq != std::string::npos)
            s.fields[word.substr(0, eq)] = word.substr(eq + 1);
    return s;
}

bool Succeeded(const Spawned& s)
{
    return WIFEXITED(s.status) && WEXITSTATUS(s.status) == 0;
}

void BM_BareProcess(benchmark::State& state)
{
    double totalMs = 0;
    for (auto _ : state)
    {
        const Spawned s = Spawn({"/bin/true"});
        if (!Succeeded(s))
        {
            Fail(state, "/bin/true did not run");
            break;
        }
        const double ms = static_cast<double>(s.endNs - s.startNs) / 1e6;
        state.SetIterationTime(ms / 1e3);
        totalMs += ms;
    }
    if (state.iterations() > 0)
        Summary::StartUp("bare process", totalMs / static_cast<double>(state.iterations()));
}

void BM_StartUp(benchmark::State& state)
{
    double totalMs = 0;
    for (auto _ : state)
    {
        const Spawned s = Spawn({UPDATER_STARTUP_PROBE});
        if (!Succeeded(s) || !s.fields.count("shown_ns"))
        {
            Fail(state, ("the probe failed: " + s.output));
            break;
        }
        const double ms =
            static_cast<double>(std::stoll(s.fields.at("shown_ns")) - s.startNs) / 1e6;
        state.SetIterationTime(ms / 1e3);
        totalMs += ms;
    }
    if (state.iterations() > 0)
    {
        const double ms = totalMs / static_cast<double>(state.iterations());
        state.counters["shown_ms"] = ms;
        Summary::StartUp("updater", ms);
    }
}

void BM_PeakRss(benchmark::State& state, const FlashCase* c)
{
    for (auto _ : state)
    {
        const Spawned s = Spawn({UPDATER_STARTUP_PROBE, "--type", std::to_string(c->typeCode),
                                 "--version", std::to_string(c->installedVersion), "--box",
                                 c->box == BoxKind::SerialLink ? "serial" : "programmer"});
        const bool flashed = s.output.find("result=Flash Complete!") != std::string::npos;
        if (!Succeeded(s) || !flashed || !s.fields.count("rss_peak_kb"))
        {
            Fail(state, ("the probe's flash failed: " + s.output));
            break;
        }
        const double shownMb = std::stod(s.fields.at("rss_shown_kb")) / 1024;
        const double peakMb = std::stod(s.fields.at("rss_peak_kb")) / 1024;
        state.SetIterationTime(static_cast<double>(s.endNs - s.startNs) / 1e9);
        state.counters["peak_MB"] = peakMb;
        state.counters["shown_MB"] = shownMb;
        Summary::PeakRss(c->name, shownMb, peakMb);
    }
}
} // namespace

int RegisterStartupBenchmarks()
{
    benchmark::RegisterBenchmark("StartUp/bare_process", BM_BareProcess)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StartUp/updater_window_shown", BM_StartUp)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const auto& c : FlashCases())
        benchmark::RegisterBenchmark((std::string("PeakRss/") + c.name).c_str(), BM_PeakRss, &c)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return 0;
}

} // namespace updater::benchmarks
