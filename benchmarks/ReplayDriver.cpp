#include "benchmarks/ReplayDriver.h"

#include <cstring>

namespace updater::benchmarks
{

ReplayDriver::ReplayDriver(const std::vector<sim::DriverCall>& log)
{
    calls_.reserve(log.size());
    for (const auto& c : log)
    {
        const Kind kind = c.name == "OpenEx"  ? Kind::OpenEx
                          : c.name == "Write" ? Kind::Write
                          : c.name == "Read"  ? Kind::Read
                                              : Kind::Other;
        calls_.push_back({kind, c.result, static_cast<std::uint32_t>(bytes_.size()),
                          static_cast<std::uint32_t>(c.bytes.size())});
        bytes_.insert(bytes_.end(), c.bytes.begin(), c.bytes.end());
    }
}

const ReplayDriver::Call* ReplayDriver::Next(Kind kind)
{
    if (next_ >= calls_.size() || calls_[next_].kind != kind)
    {
        diverged_ = true;
        return nullptr;
    }
    return &calls_[next_++];
}

FtStatus ReplayDriver::Plain()
{
    const Call* c = Next(Kind::Other);
    return c ? c->result : FT_IO_ERROR;
}

FtStatus ReplayDriver::OpenEx(const void*, std::uint32_t, FtHandle* handle)
{
    const Call* c = Next(Kind::OpenEx);
    if (!c) return FT_IO_ERROR;
    if (c->result == FT_OK) *handle = &handleTag_;
    return c->result;
}
FtStatus ReplayDriver::SetBitMode(FtHandle, std::uint8_t, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetBaudRate(FtHandle, std::uint32_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetFlowControl(FtHandle, std::uint16_t, std::uint8_t, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetLatencyTimer(FtHandle, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetUSBParameters(FtHandle, std::uint32_t, std::uint32_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetDataCharacteristics(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetChars(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)
{
    return Plain();
}
FtStatus ReplayDriver::SetTimeouts(FtHandle, std::uint32_t, std::uint32_t)
{
    return Plain();
}
FtStatus ReplayDriver::Purge(FtHandle, std::uint32_t)
{
    return Plain();
}
FtStatus ReplayDriver::Close(FtHandle)
{
    return Plain();
}

FtStatus ReplayDriver::Write(FtHandle, const void* buf, std::uint32_t n, std::uint32_t* written)
{
    if (written) *written = 0;
    const Call* c = Next(Kind::Write);
    if (!c) return FT_IO_ERROR;
    if (c->result == FT_OK && (c->length != n || std::memcmp(buf, &bytes_[c->offset], n) != 0))
    {
        diverged_ = true;
        return FT_IO_ERROR;
    }
    if (written && c->result == FT_OK) *written = n;
    return c->result;
}

FtStatus ReplayDriver::Read(FtHandle, void* buf, std::uint32_t n, std::uint32_t* got)
{
    if (got) *got = 0;
    const Call* c = Next(Kind::Read);
    if (!c) return FT_IO_ERROR;
    if (c->length > n)
    {
        diverged_ = true;
        return FT_IO_ERROR;
    }
    if (c->length) std::memcpy(buf, &bytes_[c->offset], c->length);
    if (got) *got = c->length;
    return c->result;
}

} // namespace updater::benchmarks
