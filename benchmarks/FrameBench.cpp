// The small pieces every exchange goes through: building a request in TxBuffer, checking a
// reply, and unscrambling a stored image (once at "Find Device" and once per flash).
#include "benchmarks/FlashCases.h"
#include "benchmarks/Report.h"
#include "fixture/RecordingControls.h"
#include "images/BuiltInImages.h"
#include "images/FirmwareImage.h"
#include "protocol/Frames.h"

#include <benchmark/benchmark.h>

namespace updater::benchmarks
{

namespace
{
// A FormState over a box that is never opened: the frame procedures only touch the buffers.
struct FrameRig
{
    FrameRig() { ui.record = false; }
    sim::SimBox box;
    BoxLink link{box};
    workbench::RecordingControls ui;
    FormState f{link, ui, Store()};
};

void BM_UnscrambleImage(benchmark::State& state, std::int16_t deviceType, std::int32_t words)
{
    std::vector<std::uint8_t> resource, image;
    bool done = false;
    for (auto _ : state)
    {
        done = UnscrambleImage(Store(), deviceType, words, resource, image);
        benchmark::DoNotOptimize(image.data());
    }
    if (!done) Fail(state, "the image did not unscramble");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * resource.size()));
    state.counters["resource_bytes"] = static_cast<double>(resource.size());
}

void BM_BuildWriteFrame(benchmark::State& state)
{
    FrameRig rig;
    const int n = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> data(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37);
    std::int32_t address = 0;
    for (auto _ : state)
    {
        rig.f.BlockAddress = address;
        BuildWriteFrame(rig.f, data.data(), n);
        benchmark::DoNotOptimize(rig.link.TxBuffer.data());
        address = (address + 4) & 0x3FFF;
    }
}

void BM_AssignReadRequest(benchmark::State& state)
{
    FrameRig rig;
    std::int32_t address = 0;
    for (auto _ : state)
    {
        AssignRequest(rig.link, "RM", address);
        benchmark::DoNotOptimize(rig.link.TxBuffer.data());
        address = (address + 4) & 0x3FFF;
    }
}

void BM_AcknowledgeOk(benchmark::State& state)
{
    FrameRig rig;
    rig.link.RxBuffer[0] = 'W', rig.link.RxBuffer[1] = 'M', rig.link.RxBuffer[2] = 0x01;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(rig.link.RxBuffer.data());
        benchmark::DoNotOptimize(AcknowledgeOk(rig.link));
    }
}

// A read reply of n data bytes for address 0x0C00 with its right checksum and the trailing
// byte, as the device sends it.
void BM_ReplyChecks(benchmark::State& state)
{
    FrameRig rig;
    const int n = static_cast<int>(state.range(0));
    const std::int32_t address = 0x0C00;
    rig.link.RxBuffer[0] = 'R', rig.link.RxBuffer[1] = 'M';
    std::uint8_t sum = AddressChecksum(address);
    for (int i = 0; i < n; ++i)
    {
        const auto byte = static_cast<std::uint8_t>(0x5A + i);
        rig.link.RxBuffer[static_cast<std::size_t>(2 + i)] = byte;
        sum ^= byte;
    }
    rig.link.RxBuffer[static_cast<std::size_t>(2 + n)] = sum;
    rig.link.RxBuffer[static_cast<std::size_t>(3 + n)] = 0x0D;
    bool good = true;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(rig.link.RxBuffer.data());
        good = rig.link.RxStartsWith("RM") && ReplyChecksumOk(rig.link, address, n);
        benchmark::DoNotOptimize(good);
    }
    if (!good) Fail(state, "the reply did not pass its checks");
}
} // namespace

int RegisterFrameBenchmarks()
{
    benchmark::RegisterBenchmark("UnscrambleImage/64KiB", BM_UnscrambleImage, 107, 8192)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UnscrambleImage/32KiB", BM_UnscrambleImage, 100, 4096)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Frame/BuildWriteFrame", BM_BuildWriteFrame)->Arg(8)->Arg(64);
    benchmark::RegisterBenchmark("Frame/AssignReadRequest", BM_AssignReadRequest);
    benchmark::RegisterBenchmark("Frame/AcknowledgeOk", BM_AcknowledgeOk);
    benchmark::RegisterBenchmark("Frame/ReadReplyChecks", BM_ReplyChecks)->Arg(8)->Arg(16);
    return 0;
}

} // namespace updater::benchmarks
