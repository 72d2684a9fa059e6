// The Qt window at work: one "Find Device" + "Flash Device" through the real window on the
// offscreen platform, on the replay of the simulated box, so that the cost of its event
// processing (one Yield per attempt) and of its progress bar shows beside the core's; and one
// wire-timed flash with real waiting through the window's event loop, for the share of a core it
// takes while the link is busy.
#include "benchmarks/FlashCases.h"
#include "benchmarks/ReplayDriver.h"
#include "benchmarks/Report.h"
#include "frontend/UpdaterWindow.h"
#include "images/BuiltInImages.h"
#include "protocol/Messages.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace updater::benchmarks
{

namespace
{
// The product's window, with the time spent in its Yield and its progress bar added up, and
// the progress bar's paints counted.
class MeasuredWindow : public UpdaterWindow
{
public:
    MeasuredWindow(D2xx& driver, const ImageStore& store) : UpdaterWindow(driver, store)
    {
        ProgressBar()->installEventFilter(this);
    }
    std::int64_t yieldNs = 0, progressNs = 0;
    int barPaints = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == ProgressBar() && event->type() == QEvent::Paint) ++barPaints;
        return UpdaterWindow::eventFilter(watched, event);
    }

    void Yield() override
    {
        const std::int64_t t = NowNs();
        UpdaterWindow::Yield();
        yieldNs += NowNs() - t;
    }
    void SetProgressValue(float value) override
    {
        const std::int64_t t = NowNs();
        UpdaterWindow::SetProgressValue(value);
        progressNs += NowNs() - t;
    }
};

struct WindowRig
{
    explicit WindowRig(D2xx& driver) : window(driver, Store()) {}
    MeasuredWindow window;

    bool Start()
    {
        if (!window.Start()) return false;
        QCoreApplication::processEvents(); // the first paint belongs to the start-up
        window.yieldNs = window.progressNs = 0;
        window.barPaints = 0;
        return true;
    }
    bool FindAndFlash()
    {
        window.Button(0)->click();
        if (window.Button(1)->isVisible()) window.Button(1)->click();
        return window.StatusText()->text() == msg::kFlashComplete;
    }
    void AddWindowFigures(FlashFigures& f) const
    {
        f.yieldUs = static_cast<double>(window.yieldNs) / 1e3;
        f.progressUs = static_cast<double>(window.progressNs) / 1e3;
    }
};

void BM_WindowFlash(benchmark::State& state, const FlashCase* c)
{
    const auto box = BoxFor(*c);
    WindowRig recorded(*box);
    if (!recorded.Start())
    {
        Fail(state, "the simulated box did not open");
        return;
    }
    const Recording recording = Record(*box, [&] { return recorded.FindAndFlash(); });
    if (!recording.complete)
    {
        Fail(state, "the flash on the simulated box did not complete");
        return;
    }
    FlashTally tally;
    int barPaints = 0;
    for (auto _ : state)
    {
        ReplayDriver replay(recording.log);
        WindowRig rig(replay);
        rig.Start();
        FlashFigures f = Replayed(recording, [&] { return rig.FindAndFlash(); });
        if (!f.complete || replay.Diverged())
        {
            Fail(state, "the replayed flash did not complete");
            break;
        }
        rig.AddWindowFigures(f);
        state.SetIterationTime(f.programUs / 1e6);
        tally.Add(f);
        barPaints = rig.window.barPaints;
    }
    ReportFlash(state, std::string("window:") + c->name, tally);
    state.counters["bar_paints"] = barPaints;
    if (!tally.Empty())
    {
        const FlashFigures m = tally.Median();
        state.counters["yield_us/exch"] = m.yieldUs / static_cast<double>(m.exchanges);
        state.counters["progress_us/exch"] = m.progressUs / static_cast<double>(m.exchanges);
    }
}

void BM_WindowCpuWhileWaiting(benchmark::State& state, const FlashCase* c)
{
    for (auto _ : state)
    {
        const auto box = BoxFor(*c);
        WindowRig rig(*box);
        rig.Start(); // the start-up's drains are not waited out
        MeasureWaiting(state, std::string("window:") + c->name, *box,
                       [&](FlashFigures& f)
                       {
                           const bool complete = rig.FindAndFlash();
                           rig.AddWindowFigures(f);
                           return complete;
                       });
    }
}
} // namespace

int RegisterWindowBenchmarks()
{
    for (const char* name : {"default", "expander/low"})
        benchmark::RegisterBenchmark((std::string("WindowFlash/") + name).c_str(), BM_WindowFlash,
                                     &FindCase(name))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CpuWhileWaiting/window/default", BM_WindowCpuWhileWaiting,
                                 &FindCase("default"))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return 0;
}

} // namespace updater::benchmarks
