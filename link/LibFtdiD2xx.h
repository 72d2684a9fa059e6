// The D2XX calls over libftdi1 (and libusb-1.0): the driver used when the vendor's library is
// not installed. libftdi's header stays out of this file, so users of the class need neither
// its include path nor libusb's.
#pragma once

#include "link/D2xx.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace updater
{

// ---- Baud rate ------------------------------------------------------------------------------
// ftdi_set_bitmode() sets ftdi->bitbang_enabled for every mode but BITMODE_RESET, and
// ftdi_set_baudrate() then multiplies the rate it is given by 4 (libftdi's src/ftdi.c:
// "if (ftdi->bitbang_enabled) baudrate = baudrate*4;"). FT_SetBaudRate never scales: the box is
// put into CBUS bit-bang mode (mask 0x44, mode 0x20) before its baud rate is set, and its UART
// must then still run at the requested 111111 baud, not 444444.
//
// The rule: pass the requested rate unchanged and, when the flag is set, clear it for the
// duration of the ftdi_set_baudrate() call (restoring it afterwards, so libftdi's idea of the
// bit mode is untouched). Clearing the flag rather than dividing by 4 keeps rates that are not
// multiples of 4 (111111) exact.
struct LibFtdiBaudCall
{
    int argument;          // what to pass to ftdi_set_baudrate()
    bool clearBitbangFlag; // whether to clear ftdi->bitbang_enabled around the call
};
// requestedBaud must be in 1..INT_MAX (SetBaudRate answers FT_INVALID_BAUD_RATE otherwise).
LibFtdiBaudCall PlanLibFtdiBaudRate(std::uint32_t requestedBaud, bool bitbangEnabled);

// ---- libusb time-outs -----------------------------------------------------------------------
// libftdi's usb_read_timeout, the time-out of one bulk IN transfer of ftdi_read_data(). Such a
// transfer returns after one latency period when nothing arrives, and at the latest when its
// buffer (readChunk bytes) is full or the chip sends a short packet, which it does at least
// once per latency period: so it legitimately lasts up to (readChunk/packetSize + 1) latency
// periods while data streams. A libusb time-out cancels the transfer and libftdi drops the
// data in it, so the time-out is never shorter than that; otherwise it follows the D2XX read
// time-out (plus a small margin), so one call never blocks far past it. readTimeoutMs 0 (wait
// for ever) gives the transfer bound plus the margin: Read loops over such calls.
int LibUsbReadTimeoutMs(std::uint32_t readTimeoutMs, std::uint8_t latencyMs,
                        std::uint32_t readChunk, std::uint32_t packetSize);
// libftdi's usb_write_timeout, used by its control requests (baud rate, bit mode, ...): the
// D2XX write time-out, at least 100 ms; 1000 ms when the write time-out is 0 (for ever).
// Write itself never waits for ever: with a D2XX write time-out of 0 it gives up after a few
// seconds (sooner while the chip is still held off after such a write) with FT_IO_ERROR and the
// count of bytes the chip took.
int LibUsbWriteTimeoutMs(std::uint32_t writeTimeoutMs);

class LibFtdiD2xx final : public D2xx
{
public:
    LibFtdiD2xx() = default;
    ~LibFtdiD2xx() override; // closes every device still open
    LibFtdiD2xx(const LibFtdiD2xx&) = delete;
    LibFtdiD2xx& operator=(const LibFtdiD2xx&) = delete;

    // FT_OPEN_BY_DESCRIPTION: the first device with vendor id 0x0403 (any product id) whose USB
    // product string equals arg exactly and that can be opened. FT_OPEN_BY_SERIAL_NUMBER: the
    // same with the serial-number string. The kernel's ftdi_sio is detached from the device.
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

    std::string Name() const override { return "libftdi1"; }
    std::string Version() const override;
    BusSurvey Survey() override; // the USB bus as libusb sees it
    FtStatus OpenBySerial(const char* description, const char* serial, FtHandle* handle) override;
    std::string SerialNumber(FtHandle h) override;

private:
    // Opens the first FTDI device whose product string and serial number (each when given)
    // match and that can be opened.
    FtStatus Open(const std::string* product, const std::string* serial, FtHandle* handle);
    struct Device; // one open device: its ftdi_context and D2XX settings
    Device* Find(FtHandle h) const;

    mutable std::mutex mutex_; // guards open_
    std::set<Device*> open_;   // the handles given out and not yet closed
};

} // namespace updater
