#include "link/VendorD2xx.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The D2XX functions are stdcall on 32-bit Windows (WINAPI in ftd2xx.h); the keyword is
// ignored on 64-bit Windows and does not exist elsewhere.
#if defined(_WIN32)
#define UPDATER_D2XX_CALL __stdcall
#else
#define UPDATER_D2XX_CALL
#endif

namespace updater
{

namespace
{

// The documented interface of ftd2xx.h, declared here so the build needs no vendor header.
// FT_STATUS, DWORD and ULONG are 32-bit unsigned on every platform the library exists for
// (WinTypes.h on Linux/macOS defines them as unsigned int); FT_HANDLE is a pointer.
extern "C"
{
    using FtOpenEx = std::uint32_t(UPDATER_D2XX_CALL*)(void* arg, std::uint32_t flags,
                                                       void** handle);
    using FtRead = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, void* buf, std::uint32_t n,
                                                     std::uint32_t* got);
    using FtWrite = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, void* buf, std::uint32_t n,
                                                      std::uint32_t* written);
    using FtSetBaudRate = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint32_t baud);
    using FtSetBitMode = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint8_t mask,
                                                           std::uint8_t mode);
    using FtSetFlowControl = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint16_t flow,
                                                               std::uint8_t xon, std::uint8_t xoff);
    using FtSetLatencyTimer = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint8_t ms);
    using FtSetUSBParameters = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint32_t in,
                                                                 std::uint32_t out);
    using FtSetDataCharacteristics = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint8_t bits,
                                                                       std::uint8_t stop,
                                                                       std::uint8_t parity);
    using FtSetChars = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint8_t event,
                                                         std::uint8_t eventOn, std::uint8_t error,
                                                         std::uint8_t errorOn);
    using FtSetTimeouts = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint32_t readMs,
                                                            std::uint32_t writeMs);
    using FtPurge = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint32_t mask);
    using FtClose = std::uint32_t(UPDATER_D2XX_CALL*)(void* h);
    // Optional: what the device list and an open device say about themselves (serial number,
    // description, chip). Serial numbers take 16 characters, descriptions 64, NUL included.
    using FtGetDeviceInfo = std::uint32_t(UPDATER_D2XX_CALL*)(void* h, std::uint32_t* type,
                                                              std::uint32_t* id, char* serial,
                                                              char* description, void* dummy);
    using FtCreateDeviceInfoList = std::uint32_t(UPDATER_D2XX_CALL*)(std::uint32_t* count);
    using FtGetDeviceInfoDetail = std::uint32_t(UPDATER_D2XX_CALL*)(
        std::uint32_t index, std::uint32_t* flags, std::uint32_t* type, std::uint32_t* id,
        std::uint32_t* locationId, char* serial, char* description, void** handle);
    using FtGetLibraryVersion = std::uint32_t(UPDATER_D2XX_CALL*)(std::uint32_t* version);
}

constexpr std::uint32_t kFlagOpened = 1; // FT_FLAGS_OPENED: another process has it open

// The chip of an FT_DEVICE type number.
std::string ChipOfType(std::uint32_t type)
{
    static const char* const names[] = {"FT232BM", "FT232AM", "FT100AX", "",       "FT2232C",
                                        "FT232R",  "FT2232H", "FT4232H", "FT232H", "FT-X"};
    return type < std::size(names) ? names[type] : "";
}

void* OpenLibrary(const char* name)
{
#if defined(_WIN32)
    // The default search without the current directory (DLL planting).
    HMODULE module = ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    return reinterpret_cast<void*>(module);
#else
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
#endif
}

void CloseLibrary(void* library)
{
    if (library == nullptr) return;
#if defined(_WIN32)
    ::FreeLibrary(reinterpret_cast<HMODULE>(library));
#else
    ::dlclose(library);
#endif
}

template <typename Function> bool Resolve(void* library, const char* name, Function& out)
{
#if defined(_WIN32)
    FARPROC address = ::GetProcAddress(reinterpret_cast<HMODULE>(library), name);
    out = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
#else
    void* address = ::dlsym(library, name);
    out = reinterpret_cast<Function>(address);
#endif
    return address != nullptr;
}

// What Location() says of the loaded library.
std::string LibraryLocation(void* library)
{
#if defined(_WIN32)
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(reinterpret_cast<HMODULE>(library), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), nullptr, 0,
                                            nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), utf8.data(), bytes, nullptr,
                          nullptr);
    return utf8;
#else
    (void)library;
    return {};
#endif
}

} // namespace

struct VendorD2xx::Api
{
    FtOpenEx openEx = nullptr;
    FtRead read = nullptr;
    FtWrite write = nullptr;
    FtSetBaudRate setBaudRate = nullptr;
    FtSetBitMode setBitMode = nullptr;
    FtSetFlowControl setFlowControl = nullptr;
    FtSetLatencyTimer setLatencyTimer = nullptr;
    FtSetUSBParameters setUSBParameters = nullptr;
    FtSetDataCharacteristics setDataCharacteristics = nullptr;
    FtSetChars setChars = nullptr;
    FtSetTimeouts setTimeouts = nullptr;
    FtPurge purge = nullptr;
    FtClose close = nullptr;
    FtGetDeviceInfo getDeviceInfo = nullptr;
    FtCreateDeviceInfoList createDeviceInfoList = nullptr;
    FtGetDeviceInfoDetail getDeviceInfoDetail = nullptr;
    FtGetLibraryVersion getLibraryVersion = nullptr;
};

std::unique_ptr<VendorD2xx> VendorD2xx::Load(const char* libraryName)
{
    if (libraryName == nullptr || *libraryName == '\0') return nullptr;
    void* library = OpenLibrary(libraryName);
    if (library == nullptr) return nullptr;

    auto api = std::make_unique<Api>();
    // Every symbol is looked up (no short-circuit), then all must be there.
    bool complete = true;
    complete &= Resolve(library, "FT_OpenEx", api->openEx);
    complete &= Resolve(library, "FT_Read", api->read);
    complete &= Resolve(library, "FT_Write", api->write);
    complete &= Resolve(library, "FT_SetBaudRate", api->setBaudRate);
    complete &= Resolve(library, "FT_SetBitMode", api->setBitMode);
    complete &= Resolve(library, "FT_SetFlowControl", api->setFlowControl);
    complete &= Resolve(library, "FT_SetLatencyTimer", api->setLatencyTimer);
    complete &= Resolve(library, "FT_SetUSBParameters", api->setUSBParameters);
    complete &= Resolve(library, "FT_SetDataCharacteristics", api->setDataCharacteristics);
    complete &= Resolve(library, "FT_SetChars", api->setChars);
    complete &= Resolve(library, "FT_SetTimeouts", api->setTimeouts);
    complete &= Resolve(library, "FT_Purge", api->purge);
    complete &= Resolve(library, "FT_Close", api->close);
    if (!complete)
    {
        CloseLibrary(library);
        return nullptr;
    }
    // Looked up as well, and used only when present.
    Resolve(library, "FT_GetDeviceInfo", api->getDeviceInfo);
    Resolve(library, "FT_CreateDeviceInfoList", api->createDeviceInfoList);
    Resolve(library, "FT_GetDeviceInfoDetail", api->getDeviceInfoDetail);
    Resolve(library, "FT_GetLibraryVersion", api->getLibraryVersion);
    return std::unique_ptr<VendorD2xx>(new VendorD2xx(library, std::move(api)));
}

VendorD2xx::VendorD2xx(void* library, std::unique_ptr<Api> api)
    : library_(library), location_(LibraryLocation(library)), api_(std::move(api))
{
}

std::string VendorD2xx::Version() const
{
    // 0x00MMmmbb, each part two decimal digits in hex (BCD): 0x00010427 is 1.4.27.
    std::uint32_t version = 0;
    if (api_->getLibraryVersion == nullptr || api_->getLibraryVersion(&version) != FT_OK) return {};
    const auto part = [&](int shift)
    {
        const unsigned byte = (version >> shift) & 0xFF;
        return std::to_string((byte >> 4) * 10 + (byte & 0x0F));
    };
    return part(16) + "." + part(8) + "." + part(0);
}

VendorD2xx::~VendorD2xx()
{
    api_.reset();
    CloseLibrary(library_);
}

FtStatus VendorD2xx::OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle)
{
    if (handle == nullptr || arg == nullptr) return FT_INVALID_PARAMETER;
    *handle = nullptr;
    // FT_OpenEx takes a non-const PVOID but only reads the string.
    return api_->openEx(const_cast<void*>(arg), flags, handle);
}

FtStatus VendorD2xx::SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->setBitMode(h, mask, mode);
}

FtStatus VendorD2xx::SetBaudRate(FtHandle h, std::uint32_t baud)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->setBaudRate(h, baud);
}

FtStatus VendorD2xx::SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t xon,
                                    std::uint8_t xoff)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->setFlowControl(h, flow, xon, xoff);
}

FtStatus VendorD2xx::SetLatencyTimer(FtHandle h, std::uint8_t ms)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->setLatencyTimer(h, ms);
}

FtStatus VendorD2xx::SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->setUSBParameters(h, inSize, outSize);
}

FtStatus VendorD2xx::SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                            std::uint8_t parity)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->setDataCharacteristics(h, bits, stop, parity);
}

FtStatus VendorD2xx::SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn,
                              std::uint8_t error, std::uint8_t errorOn)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->setChars(h, event, eventOn, error, errorOn);
}

FtStatus VendorD2xx::SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->setTimeouts(h, readMs, writeMs);
}

FtStatus VendorD2xx::Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    if (written == nullptr || (buf == nullptr && n != 0)) return FT_INVALID_PARAMETER;
    *written = 0;
    // FT_Write takes a non-const LPVOID but only reads the buffer.
    return api_->write(h, const_cast<void*>(buf), n, written);
}

FtStatus VendorD2xx::Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    if (got == nullptr || (buf == nullptr && n != 0)) return FT_INVALID_PARAMETER;
    *got = 0;
    return api_->read(h, buf, n, got);
}

FtStatus VendorD2xx::Purge(FtHandle h, std::uint32_t mask)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->purge(h, mask);
}

FtStatus VendorD2xx::Close(FtHandle h)
{
    if (h == nullptr) return FT_INVALID_HANDLE;
    return api_->close(h);
}

FtStatus VendorD2xx::OpenBySerial(const char* description, const char* serial, FtHandle* handle)
{
    if (handle == nullptr || description == nullptr || serial == nullptr)
        return FT_INVALID_PARAMETER;
    *handle = nullptr;
    if (api_->getDeviceInfo == nullptr) return FT_NOT_SUPPORTED;
    FtHandle opened = nullptr;
    const FtStatus status =
        api_->openEx(const_cast<char*>(serial), FT_OPEN_BY_SERIAL_NUMBER, &opened);
    if (status != FT_OK) return status;
    std::uint32_t type = 0, id = 0;
    char number[16] = {}, product[64] = {};
    if (api_->getDeviceInfo(opened, &type, &id, number, product, nullptr) != FT_OK ||
        std::string(product, strnlen(product, sizeof product)) != description)
    {
        api_->close(opened);
        return FT_DEVICE_NOT_FOUND; // that serial number belongs to another kind of device
    }
    *handle = opened;
    return FT_OK;
}

std::string VendorD2xx::SerialNumber(FtHandle h)
{
    if (h == nullptr || api_->getDeviceInfo == nullptr) return {};
    std::uint32_t type = 0, id = 0;
    char number[16] = {}, product[64] = {};
    if (api_->getDeviceInfo(h, &type, &id, number, product, nullptr) != FT_OK) return {};
    return std::string(number, strnlen(number, sizeof number));
}

BusSurvey VendorD2xx::Survey()
{
    BusSurvey survey;
    if (api_->createDeviceInfoList == nullptr || api_->getDeviceInfoDetail == nullptr)
        return survey;
    survey.looked = true;
    std::uint32_t count = 0;
    if (const FtStatus status = api_->createDeviceInfoList(&count); status != FT_OK)
    {
        survey.error = FtStatusName(status);
        return survey;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t flags = 0, type = 0, id = 0, locationId = 0;
        char number[16] = {}, product[64] = {};
        void* handle = nullptr;
        if (api_->getDeviceInfoDetail(i, &flags, &type, &id, &locationId, number, product,
                                      &handle) != FT_OK ||
            (id >> 16) != kFtdiUsbVendorId)
            continue;
        SeenDevice seen;
        seen.productId = static_cast<std::uint16_t>(id & 0xFFFF);
        char location[32];
        std::snprintf(location, sizeof location, "location 0x%x", locationId);
        seen.location = location;
        seen.product = std::string(product, strnlen(product, sizeof product));
        seen.serial = std::string(number, strnlen(number, sizeof number));
        seen.chip = ChipOfType(type);
        seen.access = (flags & kFlagOpened) ? DeviceAccess::Busy : DeviceAccess::Openable;
        survey.devices.push_back(std::move(seen));
    }
    return survey;
}

} // namespace updater
