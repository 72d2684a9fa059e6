#include "trace/ReplayingDriver.h"

#include <algorithm>
#include <cstring>

namespace updater::trace
{

ReplayingDriver::ReplayingDriver(const Trace& trace)
    : trace_(trace), driver_(trace.header.driver), version_(trace.header.driverVersion),
      location_(trace.header.driverLocation)
{
    if (driver_.empty()) driver_ = "replayed trace";
}

const Record* ReplayingDriver::Next() const
{
    for (std::size_t i = next_; i < trace_.records.size(); ++i)
        if (trace_.records[i].kind != Record::Kind::Query) return &trace_.records[i];
    return nullptr;
}

void ReplayingDriver::Take()
{
    while (next_ < trace_.records.size() && trace_.records[next_].kind == Record::Kind::Query)
        ++next_;
    if (next_ < trace_.records.size()) ++next_;
}

void ReplayingDriver::Depart(const std::string& what, std::uint64_t call)
{
    if (departure_) return;
    Departure d;
    d.call = call;
    d.programDid = what;
    if (const Record* expected = Next())
    {
        d.line = expected->line;
        d.traceHas = Describe(*expected);
    }
    else
        d.traceHas = "nothing more: the session ended there";
    departure_ = std::move(d);
}

namespace
{
bool Same(const Record& a, const Record& b)
{
    return a.kind == b.kind && a.call == b.call && a.args == b.args && a.text == b.text &&
           a.serial == b.serial && (a.call != "Write" || a.bytes == b.bytes);
}

Record Call(const char* name, std::vector<std::uint32_t> args = {})
{
    Record r;
    r.call = name;
    r.args = std::move(args);
    return r;
}
} // namespace

const Record* ReplayingDriver::Match(const Record& did)
{
    ++calls_;
    if (departure_) return nullptr;
    const Record* expected = Next();
    if (expected == nullptr || !Same(*expected, did))
    {
        Depart(Describe(did), calls_);
        return nullptr;
    }
    Take();
    return expected;
}

FtStatus ReplayingDriver::Plain(const char* call, std::vector<std::uint32_t> args)
{
    const Record* answer = Match(Call(call, std::move(args)));
    return answer ? answer->status : FT_IO_ERROR;
}

FtStatus ReplayingDriver::Opened(const Record* answer, FtHandle* handle)
{
    const FtStatus status = answer ? answer->status : FT_IO_ERROR;
    if (handle != nullptr) *handle = status == FT_OK ? &handleTag_ : nullptr;
    return status;
}

FtStatus ReplayingDriver::OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle)
{
    Record did = Call("OpenEx", {flags});
    if (arg != nullptr && (flags & (FT_OPEN_BY_DESCRIPTION | FT_OPEN_BY_SERIAL_NUMBER)) != 0)
        did.text = static_cast<const char*>(arg);
    return Opened(Match(did), handle);
}

FtStatus ReplayingDriver::OpenBySerial(const char* description, const char* serial,
                                       FtHandle* handle)
{
    Record did = Call("OpenBySerial");
    did.text = description != nullptr ? description : "";
    did.serial = serial != nullptr ? serial : "";
    return Opened(Match(did), handle);
}

FtStatus ReplayingDriver::SetBitMode(FtHandle, std::uint8_t mask, std::uint8_t mode)
{
    return Plain("SetBitMode", {mask, mode});
}
FtStatus ReplayingDriver::SetBaudRate(FtHandle, std::uint32_t baud)
{
    return Plain("SetBaudRate", {baud});
}
FtStatus ReplayingDriver::SetFlowControl(FtHandle, std::uint16_t flow, std::uint8_t xon,
                                         std::uint8_t xoff)
{
    return Plain("SetFlowControl", {flow, xon, xoff});
}
FtStatus ReplayingDriver::SetLatencyTimer(FtHandle, std::uint8_t ms)
{
    return Plain("SetLatencyTimer", {ms});
}
FtStatus ReplayingDriver::SetUSBParameters(FtHandle, std::uint32_t inSize, std::uint32_t outSize)
{
    return Plain("SetUSBParameters", {inSize, outSize});
}
FtStatus ReplayingDriver::SetDataCharacteristics(FtHandle, std::uint8_t bits, std::uint8_t stop,
                                                 std::uint8_t parity)
{
    return Plain("SetDataCharacteristics", {bits, stop, parity});
}
FtStatus ReplayingDriver::SetChars(FtHandle, std::uint8_t event, std::uint8_t eventOn,
                                   std::uint8_t error, std::uint8_t errorOn)
{
    return Plain("SetChars", {event, eventOn, error, errorOn});
}
FtStatus ReplayingDriver::SetTimeouts(FtHandle, std::uint32_t readMs, std::uint32_t writeMs)
{
    return Plain("SetTimeouts", {readMs, writeMs});
}
FtStatus ReplayingDriver::Purge(FtHandle, std::uint32_t mask)
{
    return Plain("Purge", {mask});
}
FtStatus ReplayingDriver::Close(FtHandle)
{
    return Plain("Close", {});
}

FtStatus ReplayingDriver::Write(FtHandle, const void* buf, std::uint32_t n, std::uint32_t* written)
{
    if (written != nullptr) *written = 0;
    Record did = Call("Write");
    const auto* bytes = static_cast<const std::uint8_t*>(buf);
    if (bytes != nullptr) did.bytes.assign(bytes, bytes + n);
    const Record* answer = Match(did);
    if (answer == nullptr) return FT_IO_ERROR;
    if (written != nullptr) *written = std::min(answer->count, n);
    return answer->status;
}

FtStatus ReplayingDriver::Read(FtHandle, void* buf, std::uint32_t n, std::uint32_t* got)
{
    if (got != nullptr) *got = 0;
    const Record* answer = Match(Call("Read", {n}));
    if (answer == nullptr) return FT_IO_ERROR;
    // The trace's reader holds a Read's bytes to what it asked for, and the call matched only
    // when it asked for as many.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(answer->bytes.size(), n));
    if (count > 0 && buf != nullptr) std::memcpy(buf, answer->bytes.data(), count);
    if (got != nullptr) *got = count;
    return answer->status;
}

bool ReplayingDriver::NextDriver()
{
    const Record* answer = Match(Call("NextDriver"));
    if (answer == nullptr || !answer->result) return false;
    driver_ = answer->driver;
    version_.clear();
    location_.clear();
    return true;
}

BusSurvey ReplayingDriver::Survey()
{
    const Record* answer = Match(Call("Survey"));
    return answer ? answer->survey : BusSurvey{};
}

std::string ReplayingDriver::SerialNumber(FtHandle)
{
    // Asked of an open box for what the program shows; answered from the trace wherever the
    // program asks, since it changes nothing on the wire.
    for (const Record& r : trace_.records)
        if (r.kind == Record::Kind::Query && r.call == "SerialNumber") return r.text;
    return {};
}

} // namespace updater::trace
