// The D2xx interface of the vendor's library: each call checked and passed on through the
// table of resolved D2XX functions.
#include "link/VendorD2xx.h"

#include "link/VendorFunctions.h"

#include <cstring>

namespace updater
{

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

} // namespace updater
