// The driver the program uses for real boxes on Windows: FTDI's ftd2xx.dll, which comes with
// FTDI's driver package. libftdi1 is not used on Windows. Without the library no box can be
// opened: every open answers "device not found", so the program says that no interface box was
// found, as it does when none is plugged in.
#include "link/SystemDriver.h"

#include "link/VendorD2xx.h"

namespace updater
{

namespace
{

class NoD2xxLibrary final : public D2xx
{
public:
    FtStatus OpenEx(const void*, std::uint32_t, FtHandle* handle) override
    {
        if (handle != nullptr) *handle = nullptr;
        return FT_DEVICE_NOT_FOUND;
    }
    FtStatus SetBitMode(FtHandle, std::uint8_t, std::uint8_t) override { return FT_INVALID_HANDLE; }
    FtStatus SetBaudRate(FtHandle, std::uint32_t) override { return FT_INVALID_HANDLE; }
    FtStatus SetFlowControl(FtHandle, std::uint16_t, std::uint8_t, std::uint8_t) override
    {
        return FT_INVALID_HANDLE;
    }
    FtStatus SetLatencyTimer(FtHandle, std::uint8_t) override { return FT_INVALID_HANDLE; }
    FtStatus SetUSBParameters(FtHandle, std::uint32_t, std::uint32_t) override
    {
        return FT_INVALID_HANDLE;
    }
    FtStatus SetDataCharacteristics(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t) override
    {
        return FT_INVALID_HANDLE;
    }
    FtStatus SetChars(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override
    {
        return FT_INVALID_HANDLE;
    }
    FtStatus SetTimeouts(FtHandle, std::uint32_t, std::uint32_t) override
    {
        return FT_INVALID_HANDLE;
    }
    FtStatus Write(FtHandle, const void*, std::uint32_t, std::uint32_t* written) override
    {
        if (written != nullptr) *written = 0;
        return FT_INVALID_HANDLE;
    }
    FtStatus Read(FtHandle, void*, std::uint32_t, std::uint32_t* got) override
    {
        if (got != nullptr) *got = 0;
        return FT_INVALID_HANDLE;
    }
    FtStatus Purge(FtHandle, std::uint32_t) override { return FT_INVALID_HANDLE; }
    FtStatus Close(FtHandle) override { return FT_INVALID_HANDLE; }
    std::string Name() const override { return "no ftd2xx.dll"; }
};

} // namespace

std::unique_ptr<D2xx> OpenSystemDriver()
{
    if (std::unique_ptr<VendorD2xx> vendor = VendorD2xx::Load()) return vendor;
    return std::make_unique<NoD2xxLibrary>();
}

} // namespace updater
