// The core at work with a window that does nothing: a whole "Find Device" + "Flash Device" per
// family, the block and byte-range loops on their own, and one wire-timed flash with real waiting
// to see how much of a core the program takes while the link is busy.
#include "benchmarks/FlashCases.h"
#include "benchmarks/ReplayDriver.h"
#include "benchmarks/Report.h"
#include "devices/DeviceTypeTable.h"
#include "fixture/SimulatedUpdater.h"
#include "images/FirmwareImage.h"
#include "protocol/BlockTransfer.h"
#include "protocol/Messages.h"
#include "sequences/ByteRange.h"
#include "sequences/Plan.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace updater::benchmarks
{

namespace
{
// The updater's procedures on a driver; the stand-in for the window keeps only what tells
// whether the flash came out right, so that what is measured is the core without any toolkit.
struct CoreRig : workbench::HeadlessUpdater
{
    explicit CoreRig(D2xx& driver) : HeadlessUpdater(driver, &Store()) { ui.record = false; }

    bool FindAndFlash()
    {
        return HeadlessUpdater::FindAndFlash() && ui.statusText == msg::kFlashComplete &&
               ui.messages.empty();
    }
};

void BM_FindAndFlash(benchmark::State& state, const FlashCase* c)
{
    const auto box = BoxFor(*c);
    CoreRig recorded(*box);
    recorded.form.StartUp();
    const Recording recording = Record(*box, [&] { return recorded.FindAndFlash(); });
    if (!recording.complete)
    {
        Fail(state, "the flash on the simulated box did not complete");
        return;
    }
    FlashTally tally;
    for (auto _ : state)
    {
        ReplayDriver replay(recording.log);
        CoreRig rig(replay);
        rig.form.StartUp();
        const FlashFigures f = Replayed(recording, [&] { return rig.FindAndFlash(); });
        if (!f.complete || replay.Diverged())
        {
            Fail(state, "the replayed flash did not complete");
            break;
        }
        state.SetIterationTime(f.programUs / 1e6);
        tally.Add(f);
    }
    ReportFlash(state, c->name, tally);
}

// The four range loops on their own over a whole range, on a device of the case's family whose
// link is open and whose image is ready, as when the sequence calls them. `prepare` runs once
// before (the read-backs need the device to hold the image); the replay then repeats the loop.
template <typename Prepare, typename Loop>
void RangeLoop(benchmark::State& state, const char* caseName, const char* label, Prepare prepare,
               Loop loop)
{
    const auto setUp = [&](D2xx& driver)
    {
        auto rig = std::make_unique<CoreRig>(driver);
        rig->form.StartUp();
        FormState& f = rig->form.state;
        const auto row = FindDeviceType(SetupFor(FindCase(caseName)).typeCode);
        f.DeviceType = row->deviceType;
        f.ImageWords = row->imageWords;
        UnscrambleImage(f);
        prepare(f);
        return rig;
    };
    const auto run = [&loop](FormState& f)
    {
        f.AbortFlag = Abort::None;
        loop(f);
        return f.AbortFlag == Abort::None;
    };
    const auto box = BoxFor(FindCase(caseName));
    const auto recorded = setUp(*box);
    const Recording recording = Record(*box, [&] { return run(recorded->form.state); });
    if (!recording.complete)
    {
        Fail(state, "the loop gave up on the simulated box");
        return;
    }
    ReplayDriver replay(recording.log);
    const auto rig = setUp(replay);
    FlashTally tally;
    for (auto _ : state)
    {
        replay.Rewind(recording.from);
        const FlashFigures f = Replayed(recording, [&] { return run(rig->form.state); });
        if (!f.complete || replay.Diverged())
        {
            Fail(state, "the replayed loop gave up");
            break;
        }
        state.SetIterationTime(f.programUs / 1e6);
        tally.Add(f);
    }
    ReportFlash(state, label, tally);
}

// The default family's lower range (word addresses 0 to 3071, 768 blocks), as its plan has it.
void LowerRange(FormState& f)
{
    const AddressRange r = PlanOf(f).writes[1];
    f.BlockStart = static_cast<std::int16_t>(r.first);
    f.BlockEnd = LastBlock(r);
    f.BlockOffset = ImageOffset(r);
}
void WriteLowerRange(FormState& f)
{
    LowerRange(f);
    WriteBlocks(f);
}
void VerifyLowerRange(FormState& f)
{
    LowerRange(f);
    VerifyBlocks(f);
}

// The single range of device type 106 (bytes 3072 to 8191), as its plan has it.
void WriteSingleRange(FormState& f)
{
    const AddressRange r = PlanOf(f).writes[0];
    f.WriteFrameSize = 64;
    f.BlockStart = static_cast<std::int16_t>(r.first);
    f.BlockEnd = LastWriteFrame(r);
    WriteByteRange(f);
}
void VerifySingleRange(FormState& f)
{
    const AddressRange r = PlanOf(f).writes[0];
    f.VerifyFrameSize = 16;
    f.BlockStart = static_cast<std::int16_t>(r.first);
    f.BlockEnd = LastVerifyFrame(r);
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

// A wire-timed flash on the simulated box that really waits out the link time, as on the
// hardware: how much of one core the whole process uses meanwhile.
void BM_CpuWhileWaiting(benchmark::State& state, const FlashCase* c)
{
    for (auto _ : state)
    {
        const auto box = BoxFor(*c);
        CoreRig rig(*box);
        rig.form.StartUp(); // the start-up's drains are not waited out
        MeasureWaiting(state, std::string("core:") + c->name, *box,
                       [&](FlashFigures&) { return rig.FindAndFlash(); });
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
