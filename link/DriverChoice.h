// The drivers the program has for real boxes, tried one after the other: the link tries the
// three boxes with the first driver and, when it opens none of them, again with the next.
#pragma once

#include "link/D2xx.h"

#include <memory>
#include <vector>

namespace updater
{

class DriverChoice final : public D2xx
{
public:
    // drivers: in the order they are tried; at least one.
    explicit DriverChoice(std::vector<std::unique_ptr<D2xx>> drivers);

    // The D2XX calls go to the driver in use.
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

    // The driver in use.
    std::string Name() const override { return InUse().Name(); }
    std::string Location() const override { return InUse().Location(); }
    std::string Version() const override { return InUse().Version(); }
    bool NextDriver() override;
    // What the driver in use sees (or, when it cannot look, the first that can), with the
    // names of the drivers tried so far.
    BusSurvey Survey() override;
    FtStatus OpenBySerial(const char* description, const char* serial, FtHandle* handle) override;
    std::string SerialNumber(FtHandle h) override { return InUse().SerialNumber(h); }

private:
    D2xx& InUse() const { return *drivers_.at(inUse_); }

    std::vector<std::unique_ptr<D2xx>> drivers_;
    std::size_t inUse_ = 0;
};

} // namespace updater
