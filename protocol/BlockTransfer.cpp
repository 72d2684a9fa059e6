#include "protocol/BlockTransfer.h"

#include "protocol/Frames.h"

#include <string>
#include <string_view>

namespace updater
{

namespace
{
constexpr int kBlockBytes = 8;
constexpr int kBlockAddresses = 4;

// The image bytes of the block at BlockOffset exist. An image too short for its range must
// never send whatever lies past its end, so the call then gives up as on a spent budget.
bool BlockInImage(const FormState& f)
{
    return f.BlockOffset >= 0 &&
           static_cast<std::size_t>(f.BlockOffset) + kBlockBytes <= f.ImageData.size();
}

void StartBlockPass(FormState& f, FormState::RangeWork::Kind kind)
{
    f.Pass = {kind, f.BlockStart, f.BlockEnd + kBlockAddresses - 1};
}

void BlockDone(FormState& f)
{
    ++f.ProgressCount;
    f.Ui.SetProgressValue(static_cast<float>(f.ProgressCount));
    f.BlockAddress += kBlockAddresses;
}

} // namespace

const char* AttemptFailureName(AttemptFailure cause)
{
    switch (cause)
    {
    case AttemptFailure::Send:
        return "send failed";
    case AttemptFailure::NoReply:
        return "no reply";
    case AttemptFailure::Short:
        return "short reply";
    case AttemptFailure::ReadError:
        return "read failed";
    case AttemptFailure::Letters:
        return "wrong letters";
    case AttemptFailure::Checksum:
        return "wrong checksum";
    case AttemptFailure::Acknowledge:
        return "not acknowledged";
    case AttemptFailure::Data:
        return "wrong data";
    }
    return "?";
}

AttemptFailure ExchangeFailure(const BoxLink& link)
{
    // The link keeps which call failed: the write (or the Serial Link's echo of it), or the
    // read of the reply, by the driver's status or by the time-out.
    const LinkFailure& failed = link.LastFailure;
    if (std::string_view(failed.call) != "Read") return AttemptFailure::Send;
    if (failed.status != FT_OK) return AttemptFailure::ReadError;
    return failed.done == 0 ? AttemptFailure::NoReply : AttemptFailure::Short;
}

namespace
{
bool LinkCause(AttemptFailure cause)
{
    return cause == AttemptFailure::Send || cause == AttemptFailure::NoReply ||
           cause == AttemptFailure::Short || cause == AttemptFailure::ReadError;
}
} // namespace

bool RetryBudgetSpent(FormState& f, Abort failure, AttemptFailure cause)
{
    // The window was closed during the flash ("Close Anyway"), which closed the link: no
    // attempt can go out any more, and the user has decided. The range ends at once, without a
    // line per attempt (the window has logged the decision).
    if (f.Link.IsClosed())
    {
        f.AbortFlag = failure;
        return true;
    }
    // A frame the driver could not send at all because the device is gone (unplugged): the box
    // is lost. Said once, with the driver's status; the attempts left fail the same way.
    const LinkFailure& link = f.Link.LastFailure;
    const bool lost = cause == AttemptFailure::Send && link.done == 0 &&
                      (link.status == FT_DEVICE_NOT_FOUND || link.status == FT_IO_ERROR);
    if (lost && !f.BoxLostLogged)
    {
        f.BoxLostLogged = true;
        LogLine(f.Link.Log(),
                "box lost: %c%c 0x%04X: %s returned %s (%u, %s); the interface box is gone "
                "(unplugged?), the %d attempts left are not logged",
                f.Link.TxBuffer[0], f.Link.TxBuffer[1], static_cast<unsigned>(f.BlockAddress),
                link.call, FtStatusName(link.status), static_cast<unsigned>(link.status),
                link.status == FT_IO_ERROR ? "I/O error" : "device not found",
                static_cast<int>(f.RetryBudget - 1));
    }
    else if (!lost)
    {
        const std::string detail = LinkCause(cause) ? " (" + f.Link.DescribeFailure() + ")" : "";
        LogLine(f.Link.Log(), "attempt failed: %c%c 0x%04X %s%s, %d of %d attempts left",
                f.Link.TxBuffer[0], f.Link.TxBuffer[1], static_cast<unsigned>(f.BlockAddress),
                AttemptFailureName(cause), detail.c_str(), static_cast<int>(f.RetryBudget - 1),
                static_cast<int>(kRetryBudget));
    }
    if (--f.RetryBudget > 0)
    {
        // Status not examined: the next exchange tells. A lost box has nothing to discard.
        if (!lost) f.Link.DiscardReceived();
        return false;
    }
    f.AbortFlag = failure;
    return true;
}

void WriteBlocks(FormState& f)
{
    StartBlockPass(f, FormState::RangeWork::Kind::Writing);
    f.RetryBudget = kRetryBudget;
    f.BlockAddress = f.BlockStart;
    while (f.BlockAddress <= f.BlockEnd)
    {
        f.Ui.Yield();
        if (!BlockInImage(f))
        {
            f.AbortFlag = Abort::Failed;
            return;
        }
        BuildWriteFrame(f, &f.ImageData[f.BlockOffset], kBlockBytes);
        f.BlockOffset = static_cast<std::int16_t>(f.BlockOffset + kBlockBytes);
        // The frame stays in TxBuffer as built: a retry sends exactly the same bytes.
        for (;;)
        {
            const bool linkOk = Exchange(f.Link, 3);
            if (linkOk && AcknowledgeOk(f.Link)) break;
            f.Ui.Yield();
            if (RetryBudgetSpent(f, Abort::Failed,
                                 linkOk ? AttemptFailure::Acknowledge : ExchangeFailure(f.Link)))
                return;
        }
        BlockDone(f);
    }
}

void VerifyBlocks(FormState& f)
{
    StartBlockPass(f, FormState::RangeWork::Kind::Verifying);
    f.RetryBudget = kRetryBudget;
    f.BlockAddress = f.BlockStart;
    while (f.BlockAddress <= f.BlockEnd)
    {
        const std::int16_t blockOffset = f.BlockOffset;
        for (;;)
        {
            f.Ui.Yield();
            if (!BlockInImage(f))
            {
                f.AbortFlag = Abort::Failed;
                return;
            }
            AssignRequest(f.Link, "RM", f.BlockAddress);
            f.FrameChecksum = AddressChecksum(f.BlockAddress);
            AttemptFailure cause;
            if (!Exchange(f.Link, 12))
                cause = ExchangeFailure(f.Link);
            else if (!f.Link.RxStartsWith("RM"))
                cause = AttemptFailure::Letters;
            else
            {
                bool good = true;
                for (int i = 0; good && i < kBlockBytes; ++i)
                {
                    const std::uint8_t byte = f.Link.Rx(3 + i);
                    good = byte == f.ImageData[f.BlockOffset];
                    if (good)
                    {
                        f.FrameChecksum ^= byte;
                        ++f.BlockOffset;
                    }
                }
                if (good && f.Link.Rx(3 + kBlockBytes) == f.FrameChecksum) break;
                cause = good ? AttemptFailure::Checksum : AttemptFailure::Data;
            }
            f.BlockOffset = blockOffset;
            if (RetryBudgetSpent(f, Abort::Failed, cause)) return;
        }
        BlockDone(f);
    }
}

bool WriteAndVerifyBlocks(FormState& f, std::int16_t blockStart, std::int16_t blockEnd,
                          std::int16_t blockOffset)
{
    f.BlockStart = blockStart;
    f.BlockEnd = blockEnd;
    f.BlockOffset = blockOffset;
    WriteBlocks(f);
    return f.AbortFlag == Abort::None && VerifyBlockRange(f, blockStart, blockEnd, blockOffset);
}

bool VerifyBlockRange(FormState& f, std::int16_t blockStart, std::int16_t blockEnd,
                      std::int16_t blockOffset)
{
    f.BlockStart = blockStart;
    f.BlockEnd = blockEnd;
    f.BlockOffset = blockOffset;
    VerifyBlocks(f);
    return f.AbortFlag == Abort::None;
}

} // namespace updater
