// A stand-in for the vendor's D2XX library built around the simulated box and device, so that
// the real updater-cli, loading "libftd2xx.so" by its usual search, drives simulated boxes in
// another process. The bench is a text file named by UPDATER_STANDIN_BENCH:
//
//   box programmer TV0001            a box: its kind (programmer, telemetry, serial), serial
//   device TV0001 type=1 version=0x21 hardware=10 rf=32.24 finds=1 fault=refused-write
//                                    a device connected to that box, in turn (all but type
//                                    optional; fault=refused-write refuses every write)
//   absent TV0001 2                  then nothing answers for that many "Find Device"s
//   other FT0042 Some FTDI cable     an FTDI device that is no interface box
//   pace 2000                        every write takes that many microseconds
//
// Each box's devices take turns: a device answers `finds` "Find Device"s, an absent entry lets
// that many go unanswered, and the next one after that brings the next entry. A "Find Device"
// is known by its start: both queues purged, then "QRV" (the "QRV" a flash sends after a
// hand-over comes without the purge). What
// the program did is left beside the bench file: <serial>.device<N>.mem, the memory of that
// box's N-th device (written when it is replaced and at every close), and calls.<pid>.log, every
// call the process made, one name a line. An open box is held with an exclusive lock on
// <serial>.lock, as the real driver holds an open device: a second process cannot open it.
#include "sim/SimBox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

using namespace updater;

namespace
{

struct Entry
{
    bool absent = false;
    int count = 1; // device: identifications it answers; absent: those that go unanswered
    sim::DeviceSetup setup;
    bool refuseWrites = false;
    int deviceNumber = 0; // 1 for the box's first device
};

struct Box
{
    BoxKind kind = BoxKind::DeviceProgrammer;
    std::string serial;
    std::string product; // "other" devices: their product string
    bool isBox = true;
    std::unique_ptr<sim::SimBox> sim;
    std::vector<Entry> script;
    std::size_t at = 0;
    int used = 0;
    int lockFd = -1;
    FtHandle handle = nullptr;
    bool purged = false; // the last call was a purge of both queues
};

struct Bench
{
    std::string dir;
    std::vector<Box> boxes;
    unsigned paceUs = 0;
    std::FILE* calls = nullptr;
};

std::mutex g_mutex;
Bench* g_bench = nullptr;

BoxKind KindOf(const std::string& word)
{
    if (word == "telemetry") return BoxKind::TelemetryStation;
    if (word == "serial") return BoxKind::SerialLink;
    return BoxKind::DeviceProgrammer;
}

Box* BoxBySerial(Bench& bench, const std::string& serial)
{
    for (Box& box : bench.boxes)
        if (box.serial == serial) return &box;
    return nullptr;
}

void Connect(Box& box)
{
    if (box.at >= box.script.size() || box.script[box.at].absent)
    {
        box.sim->device.reset();
        return;
    }
    const Entry& entry = box.script[box.at];
    box.sim->device = std::make_unique<sim::SimDevice>(entry.setup);
    if (entry.refuseWrites)
    {
        sim::FaultPlan plan;
        plan.rate = 1.0;
        plan.kinds = {sim::FaultKind::RefusedWrite};
        plan.onlyCommand = "WM";
        box.sim->device->SetFaults(plan);
    }
}

void Dump(const Bench& bench, const Box& box)
{
    if (box.at >= box.script.size() || box.script[box.at].absent || !box.sim->device) return;
    const std::string path = bench.dir + "/" + box.serial + ".device" +
                             std::to_string(box.script[box.at].deviceNumber) + ".mem";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto& memory = box.sim->device->memory;
    out.write(reinterpret_cast<const char*>(memory.data()),
              static_cast<std::streamsize>(memory.size()));
}

Bench& Load()
{
    if (g_bench != nullptr) return *g_bench;
    g_bench = new Bench;
    const char* file = std::getenv("UPDATER_STANDIN_BENCH");
    if (file == nullptr) return *g_bench;
    const std::string path = file;
    g_bench->dir = path.substr(0, path.find_last_of('/'));
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string what, serial;
        words >> what >> serial;
        if (what == "box" || what == "other")
        {
            Box box;
            if (what == "box")
                box.kind = KindOf(serial), words >> box.serial;
            else
            {
                box.isBox = false;
                box.serial = serial;
                std::getline(words >> std::ws, box.product);
                box.kind = BoxKind::None;
            }
            box.sim = std::make_unique<sim::SimBox>(box.kind);
            box.sim->serial = box.serial;
            box.sim->device.reset();
            g_bench->boxes.push_back(std::move(box));
        }
        else if (what == "device" || what == "absent")
        {
            Box* box = BoxBySerial(*g_bench, serial);
            if (box == nullptr) continue;
            Entry entry;
            entry.absent = what == "absent";
            if (entry.absent)
                words >> entry.count;
            else
            {
                int devices = 0;
                for (const Entry& e : box->script) devices += e.absent ? 0 : 1;
                entry.deviceNumber = devices + 1;
            }
            std::string option;
            while (words >> option)
            {
                const auto eq = option.find('=');
                const std::string key = option.substr(0, eq), value = option.substr(eq + 1);
                const unsigned long number = std::strtoul(value.c_str(), nullptr, 0);
                if (key == "type") entry.setup.typeCode = static_cast<std::uint8_t>(number);
                if (key == "version")
                    entry.setup.installedVersion = static_cast<std::uint8_t>(number);
                if (key == "hardware") entry.setup.hardwareCode = static_cast<std::uint8_t>(number);
                if (key == "finds") entry.count = static_cast<int>(number);
                if (key == "mode") entry.setup.inProgrammingMode = number != 0;
                if (key == "fault" && value == "refused-write") entry.refuseWrites = true;
                if (key == "rf")
                {
                    entry.setup.rfMajor = static_cast<std::uint8_t>(number);
                    entry.setup.rfMinor = static_cast<std::uint8_t>(
                        std::strtoul(value.substr(value.find('.') + 1).c_str(), nullptr, 0));
                }
            }
            box->script.push_back(entry);
            if (box->script.size() == 1) Connect(*box);
        }
        else if (what == "pace")
            g_bench->paceUs = static_cast<unsigned>(std::strtoul(serial.c_str(), nullptr, 0));
    }
    const std::string calls = g_bench->dir + "/calls." + std::to_string(getpid()) + ".log";
    g_bench->calls = std::fopen(calls.c_str(), "a");
    return *g_bench;
}

void Note(Bench& bench, const std::string& text)
{
    if (bench.calls == nullptr) return;
    std::fprintf(bench.calls, "%s\n", text.c_str());
    std::fflush(bench.calls);
}

Box* BoxOf(Bench& bench, void* h)
{
    for (Box& box : bench.boxes)
        if (h != nullptr && box.handle == h) return &box;
    return nullptr;
}

// Whether another process holds the box (a lock this process could not take).
bool HeldElsewhere(const Bench& bench, const Box& box)
{
    if (box.lockFd >= 0) return false;
    const std::string path = bench.dir + "/" + box.serial + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

FtStatus OpenBox(Bench& bench, Box& box, void** handle)
{
    const std::string path = bench.dir + "/" + box.serial + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || box.handle != nullptr)
    {
        if (fd >= 0) ::close(fd);
        return FT_DEVICE_NOT_OPENED;
    }
    FtHandle h = nullptr;
    const FtStatus status = box.sim->OpenEx(BoxDescription(box.kind), FT_OPEN_BY_DESCRIPTION, &h);
    if (status != FT_OK)
    {
        ::close(fd);
        return status;
    }
    box.lockFd = fd;
    box.handle = h;
    *handle = h;
    return FT_OK;
}

// A request starts with "QRV": the next entry of the box's script may take its turn.
void OnQuery(Box& box)
{
    Bench& bench = *g_bench;
    while (box.at < box.script.size() && box.used >= box.script[box.at].count)
    {
        Dump(bench, box);
        ++box.at;
        box.used = 0;
        Connect(box);
    }
    ++box.used;
}

} // namespace

STANDIN_EXPORT std::uint32_t FT_OpenEx(void* arg, std::uint32_t flags, void** handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Bench& bench = Load();
    *handle = nullptr;
    const std::string wanted = arg ? static_cast<const char*>(arg) : "";
    Note(bench, "OpenEx " + wanted);
    FtStatus status = FT_DEVICE_NOT_FOUND;
    for (Box& box : bench.boxes)
    {
        if (!box.isBox) continue;
        const bool match = flags == FT_OPEN_BY_SERIAL_NUMBER ? box.serial == wanted
                                                             : wanted == BoxDescription(box.kind);
        if (!match) continue;
        // As libftdi does: a box in use is passed over for the next with the same description.
        status = OpenBox(bench, box, handle);
        if (status == FT_OK) break;
    }
    return status;
}

STANDIN_EXPORT std::uint32_t FT_GetDeviceInfo(void* h, std::uint32_t* type, std::uint32_t* id,
                                              char* serial, char* description, void*)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Bench& bench = Load();
    Note(bench, "GetDeviceInfo");
    Box* box = BoxOf(bench, h);
    if (box == nullptr) return FT_INVALID_HANDLE;
    *type = 5; // FT232R
    *id = 0x04036001;
    std::snprintf(serial, 16, "%s", box->serial.c_str());
    std::snprintf(description, 64, "%s", BoxDescription(box->kind));
    return FT_OK;
}

STANDIN_EXPORT std::uint32_t FT_CreateDeviceInfoList(std::uint32_t* count)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Bench& bench = Load();
    *count = static_cast<std::uint32_t>(bench.boxes.size());
    return FT_OK;
}

STANDIN_EXPORT std::uint32_t FT_GetDeviceInfoDetail(std::uint32_t index, std::uint32_t* flags,
                                                    std::uint32_t* type, std::uint32_t* id,
                                                    std::uint32_t* location, char* serial,
                                                    char* description, void** handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Bench& bench = Load();
    if (index >= bench.boxes.size()) return FT_DEVICE_NOT_FOUND;
    const Box& box = bench.boxes[index];
    *flags = box.handle != nullptr || HeldElsewhere(bench, box) ? 1 : 0;
    *type = 5;
    *id = 0x04036001;
    *location = 0x11 + index;
    std::snprintf(serial, 16, "%s", box.serial.c_str());
    std::snprintf(description, 64, "%s",
                  box.isBox ? BoxDescription(box.kind) : box.product.c_str());
    *handle = box.handle;
    return FT_OK;
}

// Every other call goes to the box's simulated driver, after a note in the call log.
#define STANDIN_FORWARD(name, call)                                                                \
    std::lock_guard<std::mutex> lock(g_mutex);                                                     \
    Bench& bench = Load();                                                                         \
    Note(bench, name);                                                                             \
    Box* box = BoxOf(bench, h);                                                                    \
    if (box == nullptr) return FT_INVALID_HANDLE;                                                  \
    return box->sim->call;

STANDIN_EXPORT std::uint32_t FT_SetBitMode(void* h, std::uint8_t mask, std::uint8_t mode){
    STANDIN_FORWARD("SetBitMode", SetBitMode(h, mask, mode))} STANDIN_EXPORT std::uint32_t
    FT_SetBaudRate(void* h, std::uint32_t baud){
        STANDIN_FORWARD("SetBaudRate", SetBaudRate(h, baud))} STANDIN_EXPORT std::uint32_t
    FT_SetFlowControl(void* h, std::uint16_t flow, std::uint8_t xon, std::uint8_t xoff){
        STANDIN_FORWARD("SetFlowControl",
                        SetFlowControl(h, flow, xon, xoff))} STANDIN_EXPORT std::uint32_t
    FT_SetLatencyTimer(void* h, std::uint8_t ms){
        STANDIN_FORWARD("SetLatencyTimer", SetLatencyTimer(h, ms))} STANDIN_EXPORT std::uint32_t
    FT_SetUSBParameters(void* h, std::uint32_t in, std::uint32_t out){
        STANDIN_FORWARD("SetUSBParameters",
                        SetUSBParameters(h, in, out))} STANDIN_EXPORT std::uint32_t
    FT_SetDataCharacteristics(void* h, std::uint8_t bits, std::uint8_t stop, std::uint8_t parity){
        STANDIN_FORWARD("SetDataCharacteristics",
                        SetDataCharacteristics(h, bits, stop, parity))} STANDIN_EXPORT std::uint32_t
    FT_SetChars(void* h, std::uint8_t event, std::uint8_t eventOn, std::uint8_t error,
                std::uint8_t errorOn){
        STANDIN_FORWARD("SetChars",
                        SetChars(h, event, eventOn, error, errorOn))} STANDIN_EXPORT std::uint32_t
    FT_SetTimeouts(void* h, std::uint32_t readMs, std::uint32_t writeMs){
        STANDIN_FORWARD("SetTimeouts",
                        SetTimeouts(h, readMs, writeMs))} STANDIN_EXPORT std::uint32_t
    FT_Read(void* h, void* buf, std::uint32_t n, std::uint32_t* got)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Bench& bench = Load();
    Box* box = BoxOf(bench, h);
    if (box == nullptr)
    {
        Note(bench, "Read");
        return FT_INVALID_HANDLE;
    }
    box->purged = false;
    const FtStatus status = box->sim->Read(h, buf, n, got);
    const auto* bytes = static_cast<const std::uint8_t*>(buf);
    Note(bench, "Read " + sim::Hex({bytes, bytes + *got}));
    return status;
}
STANDIN_EXPORT std::uint32_t FT_Purge(void* h, std::uint32_t mask)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Bench& bench = Load();
    Note(bench, "Purge");
    Box* box = BoxOf(bench, h);
    if (box == nullptr) return FT_INVALID_HANDLE;
    box->purged = mask == (FT_PURGE_RX | FT_PURGE_TX);
    return box->sim->Purge(h, mask);
}

STANDIN_EXPORT std::uint32_t FT_Write(void* h, void* buf, std::uint32_t n, std::uint32_t* written)
{
    unsigned pace = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Bench& bench = Load();
        const auto* bytes = static_cast<const std::uint8_t*>(buf);
        Note(bench, "Write " + sim::Hex({bytes, bytes + n}));
        Box* box = BoxOf(bench, h);
        if (box == nullptr) return FT_INVALID_HANDLE;
        if (box->purged && n >= 3 && std::memcmp(buf, "QRV", 3) == 0) OnQuery(*box);
        box->purged = false;
        pace = bench.paceUs;
        const FtStatus status = box->sim->Write(h, buf, n, written);
        if (pace == 0) return status;
        if (status != FT_OK) return status;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pace)); // the line's time, unlocked
    return FT_OK;
}

STANDIN_EXPORT std::uint32_t FT_Close(void* h)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Bench& bench = Load();
    Note(bench, "Close");
    Box* box = BoxOf(bench, h);
    if (box == nullptr) return FT_INVALID_HANDLE;
    const FtStatus status = box->sim->Close(h);
    Dump(bench, *box);
    box->handle = nullptr;
    ::close(box->lockFd);
    box->lockFd = -1;
    return status;
}
