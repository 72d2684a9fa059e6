// The core at work on the instant simulated box, with a window that does nothing: a whole
// "Find Device" + "Flash Device" per family, the block and byte-range loops on their own, and
// one wire-timed flash with real waiting to see how much of a core the program takes while the
// link is busy.
#include "bench/Rig.h"
#include "frontend/UpdaterForm.h"
#include "images/BuiltInImages.h"
#include "link/TPRModule.h"
#include "protocol/BlockTransfer.h"
#include "sequences/ByteRange.h"

#include <benchmark/benchmark.h>

namespace updater::benchmarks
{

namespace
{
const ImageStore& Store()
{
    static const BuiltInImages store;
    return store;
}

// The updater's procedures on a fresh simulated box and device, the window doing nothing.
struct CoreRig
{
    explicit CoreRig(const FlashCase& c) : box(c.box, SetupFor(c))
    {
        box.clock.timing.wireTimed = true; // the clock models the link; nothing waits
    }
    sim::SimBox box;
    TimedDriver driver{box};
    TPRModule link{driver};
    NullControls ui;
    UpdaterForm form{link, ui, Store()};

    void FindAndFlash()
    {
        form.Button_Click(0);
        if (ui.flashButton) form.Button_Click(1);
    }
    bool Complete() const { return ui.statusText == "Flash Complete!" && ui.messages == 0; }
};

void BM_FindAndFlash(benchmark::State& state, const FlashCase* c)
{
    FlashTally tally;
    for (auto _ : state)
    {
        CoreRig rig(*c);
        if (!rig.form.Form_Load())
        {
            Fail(state, "the simulated box did not open");
            break;
        }
        FlashFigures f = Measure(rig.box, rig.driver, [&] { rig.FindAndFlash(); });
        f.complete = rig.Complete();
        if (!f.complete)
        {
            Fail(state, ("the flash ended at \"" + rig.ui.statusText + "\""));
            break;
        }
        state.SetIterationTime(f.programUs / 1e6);
        tally.Add(f);
    }
    ReportFlash(state, c->name, tally);
}

// The four range loops on their own over a whole range, on a device of the case's family whose
// link is open and whose image is ready, as when the sequence calls them. `prepare` runs once
// before the measured runs (the read-backs need the device to hold the image).
template <typename Prepare, typename Loop>
void RangeLoop(benchmark::State& state, const char* caseName, const char* label, Prepare prepare,
               Loop loop)
{
    CoreRig rig(FindCase(caseName));
    rig.form.Form_Load();
    FormState& f = rig.form.f;
    const auto row = FindDeviceType(rig.box.device->Setup().typeCode);
    f.DeviceType = row->deviceType;
    f.ImageLength = row->imageLength;
    UnscrambleImage(f);
    prepare(f);
    FlashTally tally;
    for (auto _ : state)
    {
        rig.box.log.clear(); // the box's record would otherwise grow from run to run
        f.AbortFlag = 0;
        FlashFigures figures = Measure(rig.box, rig.driver, [&] { loop(f); });
        if (f.AbortFlag != 0)
        {
            Fail(state, "the loop gave up");
            break;
        }
        figures.complete = true;
        state.SetIterationTime(figures.programUs / 1e6);
        tally.Add(figures);
    }
    ReportFlash(state, label, tally);
}

// The default family's lower range: word addresses 0 to 3071, 768 blocks.
void WriteLowerRange(FormState& f)
{
    f.BlockStart = 0;
    f.BlockEnd = 3068;
    f.BlockOffset = 0;
    WriteBlocks(f);
}

void VerifyLowerRange(FormState& f)
{
    f.BlockStart = 0;
    f.BlockEnd = 3068;
    f.BlockOffset = 0;
    VerifyBlocks(f);
}

// The single range of device type 106: bytes 3072 to 8191.
void WriteSingleRange(FormState& f)
{
    f.WriteFrameSize = 64;
    f.BlockStart = 3072;
    f.BlockEnd = 8128;
    WriteByteRange(f);
}

void VerifySingleRange(FormState& f)
{
    f.VerifyFrameSize = 16;
    f.BlockStart = 3072;
    f.BlockEnd = 8176;
    VerifyByteRange(f);
}

void Nothing(FormState&) {}

void BM_WriteBlocks(benchmark::State& state)
{
    RangeLoop(state, "default", "loop:WriteBlocks", Nothing, WriteLowerRange);
}
void BM_VerifyBlocks(benchmark::State& state)
{
    RangeLoop(state, "default", "loop:VerifyBlocks", WriteLowerRange, VerifyLowerRange);
}
void BM_WriteByteRange(benchmark::State& state)
{
    RangeLoop(state, "106", "loop:WriteByteRange", Nothing, WriteSingleRange);
}
void BM_VerifyByteRange(benchmark::State& state)
{
    RangeLoop(state, "106", "loop:VerifyByteRange", WriteSingleRange, VerifySingleRange);
}

// A wire-timed flash that really waits out the link time, as on the hardware: how much of one
// core the whole process uses meanwhile.
void BM_CpuWhileWaiting(benchmark::State& state, const FlashCase* c)
{
    for (auto _ : state)
    {
        CoreRig rig(*c);
        rig.form.Form_Load(); // the start-up's drains are not waited out
        MeasureWaiting(state, std::string("core:") + c->name, rig.box,
                       [&]
                       {
                           FlashFigures f =
                               Measure(rig.box, rig.driver, [&] { rig.FindAndFlash(); });
                           f.complete = rig.Complete();
                           return f;
                       });
    }
}
} // namespace

int RegisterFlashBenchmarks()
{
    for (const auto& c : FlashCases())
        benchmark::RegisterBenchmark((std::string("FindAndFlash/") + c.name).c_str(),
                                     BM_FindAndFlash, &c)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    for (auto* bm : {benchmark::RegisterBenchmark("Loop/WriteBlocks", BM_WriteBlocks),
                     benchmark::RegisterBenchmark("Loop/VerifyBlocks", BM_VerifyBlocks),
                     benchmark::RegisterBenchmark("Loop/WriteByteRange", BM_WriteByteRange),
                     benchmark::RegisterBenchmark("Loop/VerifyByteRange", BM_VerifyByteRange)})
        bm->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CpuWhileWaiting/core/default", BM_CpuWhileWaiting,
                                 &FindCase("default"))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return 0;
}

} // namespace updater::benchmarks
