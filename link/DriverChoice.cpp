/*
 * Wraps an ordered list of D2xx drivers behind the same D2xx interface, with one index naming the
 * driver in use. Device calls and the name, location, version and serial queries go to that
 * driver. NextDriver moves the index one step forward and never back, and Survey may consult the
 * other drivers.
 */
#include "link/DriverChoice.h"

#include <stdexcept>

namespace updater
{

DriverChoice::DriverChoice(std::vector<std::unique_ptr<D2xx>> drivers)
    : drivers_(std::move(drivers))
{
    // The check keeps index 0 valid, so the at() in InUse never throws later.
    if (drivers_.empty()) throw std::invalid_argument("DriverChoice needs a driver");
}

bool DriverChoice::NextDriver()
{
    // With two drivers, index 0 becomes 1 and true is returned; at 1, 1 + 1 >= 2 returns false and
    // the last driver stays in use.
    if (inUse_ + 1 >= drivers_.size()) return false;
    ++inUse_;
    return true;
}

BusSurvey DriverChoice::Survey()
{
    BusSurvey survey = InUse().Survey();
    // Runs only while the survey has looked false, trying the other drivers in list order and
    // stopping at the first that looked; if none did, the last one asked is returned.
    for (std::size_t i = 0; !survey.looked && i < drivers_.size(); ++i)
        if (i != inUse_) survey = drivers_[i]->Survey();
    survey.driversTried.clear();
    // Lists drivers 0 through inUse_ whichever driver supplied the survey: with inUse_ 1 it names
    // the first two.
    for (std::size_t i = 0; i <= inUse_; ++i) survey.driversTried.push_back(drivers_[i]->Name());
    return survey;
}

FtStatus DriverChoice::OpenBySerial(const char* description, const char* serial, FtHandle* handle)
{
    // Calls are routed at call time, so a handle used after NextDriver reaches a different driver
    // than the one that opened it.
    return InUse().OpenBySerial(description, serial, handle);
}

FtStatus DriverChoice::OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle)
{
    return InUse().OpenEx(arg, flags, handle);
}
FtStatus DriverChoice::SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode)
{
    return InUse().SetBitMode(h, mask, mode);
}
FtStatus DriverChoice::SetBaudRate(FtHandle h, std::uint32_t baud)
{
    return InUse().SetBaudRate(h, baud);
}
FtStatus DriverChoice::SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t xon,
                                      std::uint8_t xoff)
{
    return InUse().SetFlowControl(h, flow, xon, xoff);
}
FtStatus DriverChoice::SetLatencyTimer(FtHandle h, std::uint8_t ms)
{
    return InUse().SetLatencyTimer(h, ms);
}
FtStatus DriverChoice::SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize)
{
    return InUse().SetUSBParameters(h, inSize, outSize);
}
FtStatus DriverChoice::SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                              std::uint8_t parity)
{
    return InUse().SetDataCharacteristics(h, bits, stop, parity);
}
FtStatus DriverChoice::SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn,
                                std::uint8_t error, std::uint8_t errorOn)
{
    return InUse().SetChars(h, event, eventOn, error, errorOn);
}
FtStatus DriverChoice::SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs)
{
    return InUse().SetTimeouts(h, readMs, writeMs);
}
FtStatus DriverChoice::Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written)
{
    return InUse().Write(h, buf, n, written);
}
FtStatus DriverChoice::Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got)
{
    return InUse().Read(h, buf, n, got);
}
FtStatus DriverChoice::Purge(FtHandle h, std::uint32_t mask)
{
    return InUse().Purge(h, mask);
}
FtStatus DriverChoice::Close(FtHandle h)
{
    return InUse().Close(h);
}

} // namespace updater
