// The link's frame sending and read assembly under any driver behaviour: the input scripts both
// the link's operations and every answer of the driver (statuses, reads in any chunks, counts
// larger than asked, written counts).
//
// Invariants:
// - the driver is handed only pointers into the link's own buffers, with counts that fit them;
// - after CloseLink the driver is called no more, and every operation fails;
// - LinkStatus 0 after a read means the whole reply: RxCount == RxExpected, and the bytes in
//   RxBuffer are exactly those the driver delivered, in order, spaces after them.
#include "Support.h"

#include "link/BoxLink.h"

#include <algorithm>

namespace updater::fuzz
{
namespace
{

class ScriptedDriver : public D2xx
{
public:
    explicit ScriptedDriver(Reader& in) : in_(in) {}

    BoxLink* link = nullptr;
    bool closed = false;
    std::vector<std::uint8_t> delivered; // bytes handed out by Read since the last reset

    FtStatus OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle) override
    {
        Enter("OpenEx");
        FUZZ_CHECK(arg != nullptr && flags == FT_OPEN_BY_DESCRIPTION, "OpenEx arguments");
        const FtStatus s = Status();
        if (s == FT_OK) *handle = &tag_;
        return s;
    }
    FtStatus SetBitMode(FtHandle h, std::uint8_t, std::uint8_t) override
    {
        return Call(h, "SetBitMode");
    }
    FtStatus SetBaudRate(FtHandle h, std::uint32_t) override { return Call(h, "SetBaudRate"); }
    FtStatus SetFlowControl(FtHandle h, std::uint16_t, std::uint8_t, std::uint8_t) override
    {
        return Call(h, "SetFlowControl");
    }
    FtStatus SetLatencyTimer(FtHandle h, std::uint8_t) override
    {
        return Call(h, "SetLatencyTimer");
    }
    FtStatus SetUSBParameters(FtHandle h, std::uint32_t, std::uint32_t) override
    {
        return Call(h, "SetUSBParameters");
    }
    FtStatus SetDataCharacteristics(FtHandle h, std::uint8_t, std::uint8_t, std::uint8_t) override
    {
        return Call(h, "SetDataCharacteristics");
    }
    FtStatus SetChars(FtHandle h, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override
    {
        return Call(h, "SetChars");
    }
    FtStatus SetTimeouts(FtHandle h, std::uint32_t, std::uint32_t) override
    {
        return Call(h, "SetTimeouts");
    }
    FtStatus Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written) override
    {
        Call(h, "Write");
        const auto* p = static_cast<const std::uint8_t*>(buf);
        FUZZ_CHECK(p == link->TxBuffer.data(), "Write not handed TxBuffer");
        FUZZ_CHECK(n <= kLinkBufferSize, "Write of %u bytes from a 256-byte buffer", n);
        FUZZ_CHECK(n ==
                       static_cast<std::uint32_t>(std::clamp<std::int32_t>(link->TxLength, 0, 256)),
                   "Write of %u bytes for TxLength %d", n, link->TxLength);
        FUZZ_CHECK(written != nullptr, "Write without a count");
        *written = in_.Byte() < 0xF0 ? n : in_.Byte() % (n + 1); // sometimes fewer than sent
        return Status();
    }
    FtStatus Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got) override
    {
        Call(h, "Read");
        auto* p = static_cast<std::uint8_t*>(buf);
        const std::uint8_t* begin = link->RxBuffer.data();
        FUZZ_CHECK(p >= begin && p <= begin + kLinkBufferSize && n <= kLinkBufferSize &&
                       p + n <= begin + kLinkBufferSize,
                   "Read handed position %td count %u", p - begin, n);
        FUZZ_CHECK(got != nullptr, "Read without a count");
        // How many bytes this read delivers, and how many it claims: the count delivered, or
        // (a driver that claims more than asked) the whole request and more.
        const std::uint8_t c = in_.Byte();
        const bool claimsMore = (c & 0xC0) == 0xC0;
        const std::uint32_t delivers = c < 0x80 || claimsMore ? n : c % (n + 1);
        for (std::uint32_t i = 0; i < delivers; ++i)
        {
            p[i] = in_.Byte();
            delivered.push_back(p[i]);
        }
        *got = claimsMore ? n + 1 + (c & 0x3F) * 1000u : delivers;
        return Status();
    }
    FtStatus Purge(FtHandle h, std::uint32_t mask) override
    {
        FUZZ_CHECK(mask == FT_PURGE_RX || mask == (FT_PURGE_RX | FT_PURGE_TX), "Purge mask %u",
                   mask);
        return Call(h, "Purge");
    }
    FtStatus Close(FtHandle h) override
    {
        const FtStatus s = Call(h, "Close");
        closed = true;
        return s;
    }
    std::string Name() const override { return "scripted"; }

private:
    void Enter(const char* name) { FUZZ_CHECK(!closed, "%s called after Close", name); }
    FtStatus Call(FtHandle h, const char* name)
    {
        Enter(name);
        FUZZ_CHECK(h == &tag_, "%s on a handle the driver never gave", name);
        return Status();
    }
    // Mostly success; otherwise any status, the tolerated I/O error most often.
    FtStatus Status()
    {
        const std::uint8_t b = in_.Byte();
        if (b < 0xA0) return FT_OK;
        if (b < 0xD0) return FT_IO_ERROR;
        return b % 19;
    }

    Reader& in_;
    int tag_ = 0;
};

// After a read: the invariants of a reply.
void CheckReply(const BoxLink& link, const ScriptedDriver& driver, std::int32_t expected)
{
    FUZZ_CHECK(link.RxCount >= 0 && link.RxCount <= expected, "RxCount %d of %d", link.RxCount,
               expected);
    FUZZ_CHECK(driver.delivered.size() >= static_cast<std::size_t>(link.RxCount),
               "RxCount %d but only %zu bytes delivered", link.RxCount, driver.delivered.size());
    FUZZ_CHECK(std::equal(driver.delivered.begin(), driver.delivered.begin() + link.RxCount,
                          link.RxBuffer.begin()),
               "RxBuffer differs from the bytes delivered");
    if (link.LinkStatus.Ok())
    {
        FUZZ_CHECK(link.RxCount == expected, "LinkStatus 0 with %d of %d bytes", link.RxCount,
                   expected);
        FUZZ_CHECK(driver.delivered.size() == static_cast<std::size_t>(expected),
                   "LinkStatus 0 but %zu bytes delivered for %d", driver.delivered.size(),
                   expected);
        FUZZ_CHECK(link.RxTimedOut == 0 && link.RxFailed == 0, "LinkStatus 0 with a failure flag");
    }
    else
        FUZZ_CHECK(link.RxTimedOut != 0 || link.RxFailed != 0 || link.RxCount == expected,
                   "LinkStatus %s without a failure flag on an incomplete reply",
                   link.LinkStatus.Name().c_str());
    if (link.RxFailed == 0)
        FUZZ_CHECK(std::all_of(link.RxBuffer.begin() + link.RxCount, link.RxBuffer.end(),
                               [](std::uint8_t b) { return b == ' '; }),
                   "RxBuffer holds bytes past RxCount %d", link.RxCount);
}

} // namespace
} // namespace updater::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace updater;
    using namespace updater::fuzz;
    Reader in(data, size);
    ScriptedDriver driver(in);
    BoxLink link(driver);
    driver.link = &link;

    link.OpenLink();
    if (!link.LinkStatus.Ok() && !link.IsClosed()) return 0; // no box: the program ends here
    FUZZ_CHECK(link.LinkStatus.Ok() || driver.closed, "a failed open left the box open");

    for (int op = 0; op < 64 && !in.Empty(); ++op)
    {
        const bool closedBefore = driver.closed;
        driver.delivered.clear();
        switch (in.Byte() % 6)
        {
        case 0: // send a frame
        case 1: // an exchange: send, then read the reply
        {
            const auto frame = in.Bytes(in.Byte() % 24);
            link.AssignTx(
                std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
            link.TxLength = in.U16() % 257;
            link.SendFrame();
            if (closedBefore)
                FUZZ_CHECK(!link.LinkStatus.Ok(), "SendFrame succeeded on a closed link");
            if (link.Box == BoxKind::SerialLink && link.LinkStatus.Ok())
                CheckReply(link, driver, link.TxLength); // the echo
            if (!link.LinkStatus.Ok() || in.Byte() % 2 == 0) break;
            [[fallthrough]];
        }
        case 2: // read a reply
            driver.delivered.clear();
            link.RxExpected = in.U16() % 257;
            link.ReadExact();
            CheckReply(link, driver, link.RxExpected);
            if (closedBefore)
                FUZZ_CHECK(!link.LinkStatus.Ok(), "ReadExact succeeded on a closed link");
            break;
        case 3:
            link.PurgeLink();
            if (closedBefore)
                FUZZ_CHECK(!link.LinkStatus.Ok(), "PurgeLink succeeded on a closed link");
            break;
        case 4:
            link.DiscardReceived();
            if (closedBefore)
                FUZZ_CHECK(!link.LinkStatus.Ok(), "DiscardReceived succeeded on a closed link");
            break;
        case 5:
            link.CloseLink();
            FUZZ_CHECK(driver.closed, "CloseLink left the box open");
            break;
        }
    }
    return 0;
}
