// The D2XX functions of the vendor's library as VendorD2xx calls them: their types, and the
// table of them that VendorD2xx::Load resolves.
#pragma once

#include "link/VendorD2xx.h"

#include <cstdint>

// The D2XX functions are stdcall on 32-bit Windows (WINAPI in ftd2xx.h); the keyword is
// ignored on 64-bit Windows and does not exist elsewhere.
#if defined(_WIN32)
#define UPDATER_D2XX_CALL __stdcall
#else
#define UPDATER_D2XX_CALL
#endif

namespace updater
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

} // namespace updater
