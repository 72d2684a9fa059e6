// The driver interface of the programmer link: exactly the calls the link makes to an FTDI
// bridge, with the D2XX meanings of their arguments and results. Three backends implement
// it: the vendor's D2XX library (loaded at run time), libftdi1, and the simulated box.
#pragma once

#include "link/BusSurvey.h"

#include <cstdint>
#include <memory>
#include <string>

namespace updater
{

// D2XX status codes. 0 is success; every other value is a failure.
using FtStatus = std::uint32_t;
enum : FtStatus
{
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
};

// A short name of a status for logs and messages ("FT_IO_ERROR", ...).
const char* FtStatusName(FtStatus status);

// An open device; null means not open.
using FtHandle = void*;

// FT_OpenEx flags.
constexpr std::uint32_t FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr std::uint32_t FT_OPEN_BY_DESCRIPTION = 2;

// FT_Purge mask bits.
constexpr std::uint32_t FT_PURGE_RX = 1;
constexpr std::uint32_t FT_PURGE_TX = 2;

// FT_SetFlowControl modes.
constexpr std::uint16_t FT_FLOW_NONE = 0x0000;
constexpr std::uint16_t FT_FLOW_RTS_CTS = 0x0100;

// FT_SetBitMode modes.
constexpr std::uint8_t FT_BITMODE_RESET = 0x00;
constexpr std::uint8_t FT_BITMODE_CBUS_BITBANG = 0x20;

class D2xx
{
public:
    virtual ~D2xx() = default;

    // Opens a device. With FT_OPEN_BY_DESCRIPTION, arg is a NUL-terminated USB product string.
    virtual FtStatus OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle) = 0;
    virtual FtStatus SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode) = 0;
    virtual FtStatus SetBaudRate(FtHandle h, std::uint32_t baud) = 0;
    virtual FtStatus SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t xon,
                                    std::uint8_t xoff) = 0;
    virtual FtStatus SetLatencyTimer(FtHandle h, std::uint8_t ms) = 0;
    virtual FtStatus SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize) = 0;
    virtual FtStatus SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                            std::uint8_t parity) = 0;
    virtual FtStatus SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn,
                              std::uint8_t error, std::uint8_t errorOn) = 0;
    virtual FtStatus SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs) = 0;
    // Returns when n bytes are accepted, or when the write time-out has run out; *written tells
    // how many were. A write time-out of 0 means none in D2XX, and the vendor's library waits
    // for ever; only the libftdi1 backend bounds such a write all the same (see
    // LibUsbWriteTimeoutMs).
    virtual FtStatus Write(FtHandle h, const void* buf, std::uint32_t n,
                           std::uint32_t* written) = 0;
    // Returns when n bytes have arrived or the read time-out has run out; *got tells how many.
    virtual FtStatus Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got) = 0;
    virtual FtStatus Purge(FtHandle h, std::uint32_t mask) = 0;
    virtual FtStatus Close(FtHandle h) = 0;

    // Which driver this is, for the README's and the user's benefit ("libftd2xx", "libftdi1", ...).
    virtual std::string Name() const = 0;
    // Where the driver's library was loaded from, for the support log; empty when that says
    // nothing more than the name.
    virtual std::string Location() const { return {}; }
    // The driver library's own version ("1.5", "1.4.27"), for the support log; empty when the
    // library does not say.
    virtual std::string Version() const { return {}; }

    // --- Beyond the D2XX calls: the driver choice and what is said when no box opens ---
    // Moves on to the next driver the system has, so that the link can try the three boxes
    // again with it; false when there is none.
    virtual bool NextDriver() { return false; }
    // The FTDI devices this driver sees and whether each could be opened. By default nothing
    // is known (BusSurvey::looked false).
    virtual BusSurvey Survey() { return {}; }
    // Opens the device whose USB product string is `description` and whose serial number is
    // `serial`, so that two boxes of one kind can be told apart. FT_DEVICE_NOT_FOUND when there
    // is none, FT_DEVICE_NOT_OPENED when it is in use; by default FT_NOT_SUPPORTED: the driver
    // cannot tell serial numbers.
    virtual FtStatus OpenBySerial(const char* /*description*/, const char* /*serial*/,
                                  FtHandle* handle)
    {
        if (handle != nullptr) *handle = nullptr;
        return FT_NOT_SUPPORTED;
    }
    // The serial number of an open device; empty when the driver cannot tell.
    virtual std::string SerialNumber(FtHandle /*h*/) { return {}; }
};

} // namespace updater
