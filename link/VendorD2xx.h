// The vendor's D2XX library (FTDI's libftd2xx / ftd2xx.dll), loaded at run time: the program has
// no build-time dependency on it, and runs without it (SystemDriver falls back to libftdi1).
#pragma once

#include "link/D2xx.h"

#include <memory>
#include <string>

namespace updater
{

class VendorD2xx final : public D2xx
{
public:
    // The library's name as the platform's loader searches for it (a bare name, so the normal
    // search applies: LD_LIBRARY_PATH and the ld.so cache on Linux).
#if defined(_WIN32)
    static constexpr const char* kDefaultLibrary = "ftd2xx.dll";
#elif defined(__APPLE__)
    static constexpr const char* kDefaultLibrary = "libftd2xx.dylib";
#else
    static constexpr const char* kDefaultLibrary = "libftd2xx.so";
#endif

    // Loads the library (a bare name or a path) and resolves all thirteen FT_ functions.
    // Returns null when the library cannot be loaded or lacks any one of them (it is then
    // unloaded again).
    static std::unique_ptr<VendorD2xx> Load(const char* libraryName = kDefaultLibrary);

    ~VendorD2xx() override; // unloads the library
    VendorD2xx(const VendorD2xx&) = delete;
    VendorD2xx& operator=(const VendorD2xx&) = delete;

    FtStatus OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle) override;
    FtStatus SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode) override;
    FtStatus SetBaudRate(FtHandle h, std::uint32_t baud) override;
    FtStatus SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t xon,
                            std::uint8_t xoff) override;
    FtStatus SetLatencyTimer(FtHandle h, std::uint8_t ms) override;
    FtStatus SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize) override;
    FtStatus SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                    std::uint8_t parity) override;
    FtStatus SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn, std::uint8_t error,
                      std::uint8_t errorOn) override;
    FtStatus SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs) override;
    FtStatus Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written) override;
    FtStatus Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got) override;
    FtStatus Purge(FtHandle h, std::uint32_t mask) override;
    FtStatus Close(FtHandle h) override;

    std::string Name() const override
    {
        return "libftd2xx";
    }
    // With FT_GetDeviceInfo: open by serial number, then check the description.
    FtStatus OpenBySerial(const char* description, const char* serial, FtHandle* handle) override;
    std::string SerialNumber(FtHandle h) override;
    // With FT_CreateDeviceInfoList and FT_GetDeviceInfoDetail: the library's device list; a
    // device another process has open is busy.
    BusSurvey Survey() override;
    // On Windows the full path of the ftd2xx.dll in use: which copy was loaded, and from where.
    std::string Location() const override
    {
        return location_;
    }
    // With FT_GetLibraryVersion.
    std::string Version() const override;

private:
    struct Api; // the resolved function pointers
    VendorD2xx(void* library, std::unique_ptr<Api> api);

    void* library_; // dlopen handle, or HMODULE on Windows
    std::string location_;
    std::unique_ptr<Api> api_;
};

} // namespace updater
