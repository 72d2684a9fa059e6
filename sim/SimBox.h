// The simulated interface box: a D2xx driver backend with a simulated device behind it.
//
// It knows which box is attached (none, or one of the three kinds, by USB description), the
// Serial Link's echo, the CBUS2 pin, the read time-out on its clock, purging and unplugging.
// It logs every driver call with its arguments and every byte that crossed: the record of
// "the same calls in the same order". Driver statuses can be forced: any call failing, a read
// reporting a status while it still delivers, an unplug.
#pragma once

#include "link/BoxKind.h"
#include "link/BoxLink.h"
#include "link/D2xx.h"
#include "sim/SimClock.h"
#include "sim/SimDevice.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace updater::sim
{

struct DriverCall
{
    DriverCall(std::string n, std::vector<std::uint32_t> a = {})
        : name(std::move(n)), args(std::move(a))
    {
    }
    std::string name;                // "OpenEx", "SetBitMode", ..., "Close"
    std::vector<std::uint32_t> args; // numeric arguments after the handle, in declared order
    std::string text;                // OpenEx: the description asked for
    std::vector<std::uint8_t> bytes; // Write: bytes sent; Read: bytes delivered
    FtStatus result = FT_OK;
    std::uint64_t atUs = 0; // clock when the call returned
};

class SimBox : public D2xx
{
public:
    explicit SimBox(BoxKind kind = BoxKind::DeviceProgrammer, DeviceSetup device = {});

    // --- the bench ---
    BoxKind kind;
    std::unique_ptr<SimDevice> device; // null: nothing connected to the box
    SimClock clock;
    std::vector<DriverCall> log;
    bool keepLog = true; // a long soak turns the log off: it only costs time there
    std::vector<std::pair<std::uint64_t, int>> cbus2; // (time, level) whenever CBUS2 is driven
    // Forced statuses: a call of this name returns the status (every time, or the next `times`).
    struct Forced
    {
        FtStatus status;
        int times = -1; // -1: always
        int after = 0;  // calls of this name let through first
    };
    std::map<std::string, Forced> forced;
    // Statuses for the coming Reads, in order; each still delivers its bytes.
    std::deque<FtStatus> readStatuses;
    // Byte counts for the coming Writes, in order: each says OK but sends only that many bytes
    // of its frame (a driver that reports a short write).
    std::deque<std::uint32_t> writeCounts;
    // Bytes waiting in the box when it is opened (read by the link's drains).
    std::vector<std::uint8_t> waitingAtOpen;
    bool unplugged = false;
    int unplugAfterExchanges = -1; // unplug when the device has received this many requests
    // A box that is attached and seen on the bus but refuses to open, and why (as the bus
    // survey reports it): OpenEx of its description then fails with FT_DEVICE_NOT_OPENED.
    std::optional<DeviceAccess> refusal;
    // The box's USB serial number.
    std::string serial = "TV000001";
    // Other FTDI devices on the simulated bus, which the survey lists after the box.
    std::vector<SeenDevice> otherDevices;

    void Unplug();
    // Adds bytes to the receive queue: they arrive after delayUs.
    void Inject(const std::vector<std::uint8_t>& bytes, std::uint64_t delayUs = 0);

    // Totals for reports.
    std::uint64_t bytesOut = 0, bytesIn = 0;
    std::uint32_t baud = 0, latencyMs = 16, readTimeoutMs = 0;
    bool open = false;

    // --- D2xx ---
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
    std::string Name() const override { return "simulated box"; }
    // Opens the box when both its description and its serial number match.
    FtStatus OpenBySerial(const char* description, const char* serialNumber,
                          FtHandle* handle) override;
    std::string SerialNumber(FtHandle h) override;
    // The attached box (an FT232R at bus 1 port 1, "/dev/ttyUSB0" for ftdi_sio) and the others.
    BusSurvey Survey() override;

    // The log reduced to call names, or to the calls of one name.
    std::vector<std::string> CallNames() const;
    std::vector<DriverCall> Calls(const std::string& name) const;
    // Every Write's bytes, in order: the frames the computer sent.
    std::vector<std::vector<std::uint8_t>> Frames() const;

private:
    FtStatus Enter(const char* name, FtHandle h); // common checks of every call on a handle
    FtStatus Log(DriverCall call);
    std::optional<FaultKind> DriverFault(bool write);
    FtStatus DriverErrorStatus();
    std::uint64_t WireUs(std::size_t bytes) const;

    struct Arrival
    {
        std::uint64_t atUs;
        std::uint8_t byte;
    };
    std::deque<Arrival> rx_;
    std::uint32_t writeTimeoutMs_ = 0;
    int handleTag_ = 0;
};

} // namespace updater::sim
