#include "link/BoxLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace updater
{

namespace
{
constexpr std::uint32_t kFirstDrainTimeoutMs = 100;
constexpr std::uint32_t kReadTimeoutMs = 250;
} // namespace

void BoxLink::OpenLink()
{
    // Each driver the system has tries the three boxes in turn, until one of them opens.
    OpenAttempts.clear();
    LinkStatus = FT_DEVICE_NOT_FOUND;
    do
    {
        for (const BoxKind kind : kBoxKinds)
        {
            if (Choice.kind != BoxKind::None && kind != Choice.kind) continue;
            const FtStatus status =
                Choice.serial.empty()
                    ? driver_.OpenEx(BoxDescription(kind), FT_OPEN_BY_DESCRIPTION, &LinkHandle)
                    : driver_.OpenBySerial(BoxDescription(kind), Choice.serial.c_str(),
                                           &LinkHandle);
            LinkStatus = status;
            OpenAttempts.push_back({kind, driver_.Name(), status});
            if (LinkStatus.Ok())
            {
                Box = kind;
                break;
            }
        }
    } while (!LinkStatus.Ok() && driver_.NextDriver());
    if (!LinkStatus.Ok())
    {
        Box = BoxKind::None;
        return;
    }
    closed_ = false;
    if (!Configure())
    {
        const LinkState failed = LinkStatus;
        CloseLink();
        LinkHandle = nullptr;
        LinkStatus = failed;
        return;
    }
    LinkStatus = FT_OK;
}

bool BoxLink::Step(FtStatus status)
{
    LinkStatus = status;
    return status == FT_OK;
}

bool BoxLink::Configure()
{
    const bool handshakeBox = Box == BoxKind::DeviceProgrammer || Box == BoxKind::TelemetryStation;
    // CBUS2 an output driven high (upper nibble: direction, lower nibble: level).
    if (handshakeBox && !Step(driver_.SetBitMode(LinkHandle, 0x44, FT_BITMODE_CBUS_BITBANG)))
        return false;
    if (!Step(driver_.SetBaudRate(LinkHandle, handshakeBox ? 111111 : 125000))) return false;
    if (!Step(driver_.SetFlowControl(LinkHandle, handshakeBox ? FT_FLOW_RTS_CTS : FT_FLOW_NONE, 0,
                                     0)))
        return false;
    if (!Step(driver_.SetLatencyTimer(LinkHandle, 2))) return false;
    Step(driver_.SetUSBParameters(LinkHandle, 1024, 0)); // a failure here does not stop the open
    if (!Step(driver_.SetDataCharacteristics(LinkHandle, 8, 0, 0))) return false;
    if (!Step(driver_.SetChars(LinkHandle, 0, 0, 0, 0))) return false;
    if (!Step(driver_.SetTimeouts(LinkHandle, kFirstDrainTimeoutMs, 0))) return false;
    RxExpected = 10; // first drain: whatever the box has waiting; not examined
    ReadExact();
    // CBUS2 stays an output and is driven low.
    if (!Step(driver_.SetBitMode(LinkHandle, 0x40, FT_BITMODE_CBUS_BITBANG))) return false;
    if (!Step(driver_.SetTimeouts(LinkHandle, kReadTimeoutMs, 0))) return false;
    RxExpected = 20; // second drain
    ReadExact();
    return true;
}

void BoxLink::CloseLink()
{
    if (LinkHandle == nullptr || closed_) return;
    notes_->Closed();
    LinkStatus = driver_.SetBitMode(LinkHandle, 0x44, FT_BITMODE_CBUS_BITBANG); // CBUS2 high again
    driver_.Close(LinkHandle);
    closed_ = true;
}

void BoxLink::SendFrame()
{
    if (closed_)
    {
        LinkStatus = FT_DEVICE_NOT_OPENED;
        LastFailure = {"Write", FT_DEVICE_NOT_OPENED, 0, TxLength};
        return;
    }
    ++FramesSent;
    const auto length = static_cast<std::uint32_t>(std::clamp<std::int32_t>(TxLength, 0, 256));
    std::uint32_t written = 0;
    const FtStatus status = driver_.Write(LinkHandle, TxBuffer.data(), length, &written);
    LinkStatus = status;
    if (status == FT_OK && written != length) LinkStatus = kSendIncomplete;
    if (!LinkStatus.Ok())
    {
        LastFailure = {"Write", status, static_cast<std::int32_t>(std::min(written, length)),
                       static_cast<std::int32_t>(length)};
        return;
    }
    // The Serial Link hands every byte sent back on its receive side; consume that echo so the
    // caller's read sees only the device's reply. A write that failed has nothing to echo, and
    // its failure must stand rather than be replaced by whatever bytes happen to be waiting.
    if (Box == BoxKind::SerialLink)
    {
        RxExpected = TxLength;
        ReadExact();
        if (!LinkStatus.Ok()) LastFailure.call = "echo Read";
    }
}

std::string BoxLink::DescribeFailure() const
{
    const LinkFailure& f = LastFailure;
    char text[160];
    const bool write = std::string_view(f.call) == "Write";
    if (f.status != FT_OK)
        std::snprintf(text, sizeof text, "%s returned %s (%u) %s %d of %d bytes", f.call,
                      FtStatusName(f.status), static_cast<unsigned>(f.status),
                      write ? "after" : "with", static_cast<int>(f.done),
                      static_cast<int>(f.wanted));
    else if (write)
        std::snprintf(text, sizeof text, "Write took %d of %d bytes", static_cast<int>(f.done),
                      static_cast<int>(f.wanted));
    else
        std::snprintf(text, sizeof text, "%s got %d of %d bytes, then nothing within the time-out",
                      f.call, static_cast<int>(f.done), static_cast<int>(f.wanted));
    return text;
}

void BoxLink::ReadExact()
{
    RxTimedOut = 0;
    RxFailed = 0;
    RxCount = 0;
    RxBuffer.fill(' ');
    if (closed_)
    {
        LinkStatus = kReplyIncomplete;
        RxFailed = -1;
        LastFailure = {"Read", FT_DEVICE_NOT_OPENED, 0, RxExpected};
        return;
    }
    const std::int32_t expected = std::clamp<std::int32_t>(RxExpected, 0, kLinkBufferSize);
    FtStatus lastStatus = FT_OK;
    std::int32_t lastRead = 0; // bytes the last Read brought
    do
    {
        lastRead = 0;
        const auto want = static_cast<std::uint32_t>(expected - RxCount);
        std::uint32_t got = 0;
        lastStatus = driver_.Read(LinkHandle, RxBuffer.data() + RxCount, want, &got);
        LinkStatus = lastStatus;
        lastRead =
            static_cast<std::int32_t>(std::min(got, want)); // never trust a count past the request
        if (!LinkStatus.Ok() && LinkStatus != FT_IO_ERROR)
        {
            LinkStatus = kReplyIncomplete;
            RxFailed = -1;
        }
        else if (lastRead < 1)
        {
            LinkStatus = kReplyIncomplete;
            RxTimedOut = -1;
        }
        else
        {
            RxCount += lastRead;
        }
    } while (RxCount != expected && RxTimedOut == 0 && RxFailed == 0);
    // For the support log: the driver's status of the read that ended the loop (the failing
    // one, or a tolerated FT_IO_ERROR on the last bytes of a whole reply, which still fails the
    // exchange), and the bytes received, counting those a failing call left in RxBuffer.
    if (!LinkStatus.Ok())
        LastFailure = {"Read", lastStatus, RxCount + (RxFailed != 0 ? lastRead : 0), expected};
}

void BoxLink::PurgeLink()
{
    Purge(FT_PURGE_RX | FT_PURGE_TX);
}

void BoxLink::DiscardReceived()
{
    Purge(FT_PURGE_RX);
}

void BoxLink::Purge(std::uint32_t mask)
{
    if (closed_)
    {
        LinkStatus = FT_DEVICE_NOT_OPENED;
        return;
    }
    LinkStatus = driver_.Purge(LinkHandle, mask);
}

void BoxLink::AssignTx(std::string_view leading)
{
    TxBuffer.fill(' ');
    // std::copy_n rather than memcpy: an empty view may carry no pointer at all.
    std::copy_n(leading.begin(), std::min(leading.size(), TxBuffer.size()), TxBuffer.begin());
}

bool BoxLink::RxStartsWith(std::string_view letters) const
{
    return letters.size() <= RxBuffer.size() &&
           std::equal(letters.begin(), letters.end(), RxBuffer.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

} // namespace updater
