// ftd2xx.dll with a box and a device behind it, for running the real updater.exe end to end
// without hardware: the thirteen FT_ functions of FTDI's library, answered by the simulated box
// (sim/SimBox) with a simulated device in programming mode. updater.exe loads it from its own
// folder exactly as it loads FTDI's library.
//
// Set through the environment (read at the first call):
//   UPDATER_STANDIN_BOX           "programmer" (default), "telemetry", "serial" or "none"
//   UPDATER_STANDIN_TYPE          the device's type code, decimal (default 1)
//   UPDATER_STANDIN_UNPLUG_AFTER  unplug the box when the device has received this many requests
// Written beside this library, so the caller can check the device afterwards:
//   standin-before.bin    the device's memory before anything was written
//   standin-expected.bin  what a complete update must leave in it (the bench's yardstick,
//                         written from the families' ranges, not from the program's sequences)
//   standin-memory.bin    the device's memory, rewritten at every FT_Close
//   standin-exchanges.txt the number of requests the device has received, idem
#include "devices/DeviceTypeTable.h"
#include "images/BuiltInImages.h"
#include "sim/ExpectedMemory.h"
#include "sim/SimBox.h"
#include "workbench/HeadlessRun.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#define STANDIN_CALL __stdcall

namespace
{
using namespace updater;

std::mutex g_lock;
std::unique_ptr<sim::SimBox> g_box;

std::string BesideThisLibrary(const char* name)
{
    HMODULE self = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&BesideThisLibrary), &self);
    char path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameA(self, path, MAX_PATH);
    std::string folder(path, n);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + name;
}

void WriteFile(const char* name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(BesideThisLibrary(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

BoxKind BoxFromEnvironment()
{
    const char* box = std::getenv("UPDATER_STANDIN_BOX");
    const std::string name = box ? box : "programmer";
    if (name == "none") return BoxKind::None;
    if (name == "telemetry") return BoxKind::TelemetryStation;
    if (name == "serial") return BoxKind::SerialLink;
    return BoxKind::DeviceProgrammer;
}

sim::SimBox& Box()
{
    if (g_box) return *g_box;
    const char* type = std::getenv("UPDATER_STANDIN_TYPE");
    const auto row = FindDeviceType(static_cast<std::uint8_t>(type ? std::atoi(type) : 1));
    const sim::DeviceSetup setup = row ? workbench::BenchSetupFor(*row) : sim::DeviceSetup{};
    g_box = std::make_unique<sim::SimBox>(BoxFromEnvironment(), setup);
    g_box->keepLog = false;
    if (const char* after = std::getenv("UPDATER_STANDIN_UNPLUG_AFTER"))
        g_box->unplugAfterExchanges = std::atoi(after);
    if (g_box->device && row)
    {
        const std::vector<std::uint8_t> before = g_box->device->memory;
        WriteFile("standin-before.bin", before);
        const BuiltInImages store;
        if (const auto expected = sim::ExpectedMemory(store, setup, before))
            WriteFile("standin-expected.bin", *expected);
    }
    return *g_box;
}

void Record(sim::SimBox& box)
{
    if (!box.device) return;
    WriteFile("standin-memory.bin", box.device->memory);
    std::ofstream(BesideThisLibrary("standin-exchanges.txt"), std::ios::trunc)
        << box.device->ExchangeCount() << "\n";
}
} // namespace

STANDIN_EXPORT FtStatus STANDIN_CALL FT_OpenEx(void* arg, std::uint32_t flags, FtHandle* handle)
{
    std::lock_guard lock(g_lock);
    return Box().OpenEx(arg, flags, handle);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_Read(FtHandle h, void* buf, std::uint32_t n,
                                             std::uint32_t* got)
{
    std::lock_guard lock(g_lock);
    return Box().Read(h, buf, n, got);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_Write(FtHandle h, void* buf, std::uint32_t n,
                                              std::uint32_t* written)
{
    std::lock_guard lock(g_lock);
    return Box().Write(h, buf, n, written);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_SetBaudRate(FtHandle h, std::uint32_t baud)
{
    std::lock_guard lock(g_lock);
    return Box().SetBaudRate(h, baud);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode)
{
    std::lock_guard lock(g_lock);
    return Box().SetBitMode(h, mask, mode);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_SetFlowControl(FtHandle h, std::uint16_t flow,
                                                       std::uint8_t xon, std::uint8_t xoff)
{
    std::lock_guard lock(g_lock);
    return Box().SetFlowControl(h, flow, xon, xoff);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_SetLatencyTimer(FtHandle h, std::uint8_t ms)
{
    std::lock_guard lock(g_lock);
    return Box().SetLatencyTimer(h, ms);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_SetUSBParameters(FtHandle h, std::uint32_t in,
                                                         std::uint32_t out)
{
    std::lock_guard lock(g_lock);
    return Box().SetUSBParameters(h, in, out);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_SetDataCharacteristics(FtHandle h, std::uint8_t bits,
                                                               std::uint8_t stop,
                                                               std::uint8_t parity)
{
    std::lock_guard lock(g_lock);
    return Box().SetDataCharacteristics(h, bits, stop, parity);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_SetChars(FtHandle h, std::uint8_t event,
                                                 std::uint8_t eventOn, std::uint8_t error,
                                                 std::uint8_t errorOn)
{
    std::lock_guard lock(g_lock);
    return Box().SetChars(h, event, eventOn, error, errorOn);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_SetTimeouts(FtHandle h, std::uint32_t readMs,
                                                    std::uint32_t writeMs)
{
    std::lock_guard lock(g_lock);
    return Box().SetTimeouts(h, readMs, writeMs);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_Purge(FtHandle h, std::uint32_t mask)
{
    std::lock_guard lock(g_lock);
    return Box().Purge(h, mask);
}

STANDIN_EXPORT FtStatus STANDIN_CALL FT_Close(FtHandle h)
{
    std::lock_guard lock(g_lock);
    sim::SimBox& box = Box();
    const FtStatus status = box.Close(h);
    Record(box);
    return status;
}
