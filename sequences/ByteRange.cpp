#include "sequences/ByteRange.h"

#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/Messages.h"

#include <algorithm>

namespace updater
{

namespace
{
constexpr std::int32_t kLargestData = 251; // a frame of n data bytes takes n + 5 of 256

// A frame of n bytes at BlockAddress lies inside the image and fits the link's buffers. A
// range the image cannot fill must never send what lies past its end: the call gives up as a
// refusal instead.
bool FrameInImage(const FormState& f, std::int32_t n)
{
    return n >= 1 && n <= kLargestData && f.BlockAddress >= 0 &&
           static_cast<std::size_t>(f.BlockAddress) + static_cast<std::size_t>(n) <=
               f.ImageData.size();
}
// Taken bytes are the device's own and go back into it, so a reply is taken only when a second
// read of the same frame gives the same letters, data and checksum: two errors can cancel in
// the checksum, and the wrong bytes taken would then make the read-back after the last write
// fail on a device that holds exactly the right ones. A second reply that differs or does not
// arrive is a failed attempt of the budget, and the frame is read anew.
enum class Confirmation
{
    Same,
    Again, // a failed attempt, counted: read the frame anew
    Spent, // the budget is spent (AbortFlag set)
};
Confirmation ConfirmTakenFrame(FormState& f, std::int32_t n)
{
    const auto first = f.Link.RxBuffer;
    AssignRequest(f.Link, "RM", f.BlockAddress);
    if (!Exchange(f.Link, n + 4))
        return RetryBudgetSpent(f, Abort::LinkFailed, ExchangeFailure(f.Link))
                   ? Confirmation::Spent
                   : Confirmation::Again;
    if (std::equal(first.begin(), first.begin() + n + 3, f.Link.RxBuffer.begin()))
        return Confirmation::Same;
    f.Ui.Yield();
    return RetryBudgetSpent(f, Abort::Failed, AttemptFailure::Data) ? Confirmation::Spent
                                                                    : Confirmation::Again;
}

enum class Reading
{
    Compare, // each byte must equal the image's
    Take,    // the device's bytes replace the image's
};

// Reads VerifyFrameSize bytes at a time from BlockStart to BlockEnd (the address of the last
// frame) with "RM", each reply taken with its letters and checksum (and, for bytes taken, the
// same reply a second time); every failed attempt is counted against the budget of 50 as in a
// write. A frame that cannot lie inside the image
// gives up as a refusal.
void ReadByteLoop(FormState& f, Reading reading, bool showProgress)
{
    f.RetryBudget = kRetryBudget;
    f.BlockAddress = f.BlockStart;
    const std::int32_t end = f.BlockEnd, n = f.VerifyFrameSize;
    f.Pass = {reading == Reading::Take ? FormState::RangeWork::Kind::Reading
                                       : FormState::RangeWork::Kind::Verifying,
              f.BlockStart, end + n - 1};
    while (f.BlockAddress <= end)
    {
        if (showProgress)
            f.Ui.SetProgressValue(static_cast<float>((2 * f.ImageWords - f.BlockStart) +
                                                     (f.BlockAddress - f.BlockStart)));
        for (;;)
        {
            f.Ui.Yield();
            if (!FrameInImage(f, n) || n + 4 > static_cast<std::int32_t>(kLinkBufferSize))
            {
                f.AbortFlag = Abort::Failed;
                return;
            }
            AssignRequest(f.Link, "RM", f.BlockAddress);
            f.FrameChecksum = AddressChecksum(f.BlockAddress);
            if (!Exchange(f.Link, n + 4))
            {
                if (RetryBudgetSpent(f, Abort::LinkFailed, ExchangeFailure(f.Link))) return;
                continue;
            }
            if (!f.Link.RxStartsWith("RM"))
            {
                if (RetryBudgetSpent(f, Abort::LinkFailed, AttemptFailure::Letters)) return;
                continue;
            }
            bool good = true;
            for (std::int32_t j = 0; good && j < n; ++j)
            {
                const std::uint8_t byte = f.Link.Rx(3 + j);
                good = reading == Reading::Take || byte == f.ImageData[f.BlockAddress + j];
                if (good) f.FrameChecksum ^= byte;
            }
            if (good && f.Link.Rx(3 + n) == f.FrameChecksum)
            {
                if (reading == Reading::Compare) break;
                const Confirmation second = ConfirmTakenFrame(f, n);
                if (second == Confirmation::Same) break;
                if (second == Confirmation::Spent) return;
                continue;
            }
            f.Ui.Yield();
            if (RetryBudgetSpent(f, Abort::Failed,
                                 good ? AttemptFailure::Checksum : AttemptFailure::Data))
                return;
        }
        if (reading == Reading::Take)
            for (std::int32_t j = 0; j < n; ++j) f.ImageData[f.BlockAddress + j] = f.Link.Rx(3 + j);
        f.BlockAddress += n;
    }
    f.AbortFlag = Abort::None;
}
} // namespace

void WriteByteRange(FormState& f)
{
    f.RetryBudget = kRetryBudget;
    f.BlockAddress = f.BlockStart;
    const std::int32_t end = f.BlockEnd, n = f.WriteFrameSize;
    f.Pass = {FormState::RangeWork::Kind::Writing, f.BlockStart, end + n - 1};
    while (f.BlockAddress <= end)
    {
        f.Ui.SetProgressValue(static_cast<float>(f.BlockAddress - f.BlockStart));
        f.Ui.Yield();
        if (!FrameInImage(f, n))
        {
            f.AbortFlag = Abort::Failed;
            return;
        }
        BuildWriteFrame(f, &f.ImageData[f.BlockAddress], n);
        for (;;)
        {
            const bool linkOk = Exchange(f.Link, 3);
            if (linkOk && AcknowledgeOk(f.Link)) break;
            f.Ui.Yield();
            if (linkOk ? RetryBudgetSpent(f, Abort::Failed, AttemptFailure::Acknowledge)
                       : RetryBudgetSpent(f, Abort::LinkFailed, ExchangeFailure(f.Link)))
                return;
        }
        f.BlockAddress += n;
    }
    f.AbortFlag = Abort::None;
}

void VerifyByteRange(FormState& f)
{
    ReadByteLoop(f, Reading::Compare, /*showProgress=*/true);
}

bool WriteAndVerifyByteRange(FormState& f, std::int16_t blockStart, std::int16_t writeEnd,
                             std::int16_t verifyEnd)
{
    f.WriteFrameSize = 64;
    f.BlockStart = blockStart;
    f.BlockEnd = writeEnd;
    WriteByteRange(f);
    if (f.AbortFlag == Abort::Failed) f.Ui.MessageBox(msg::kWriteFailureTitle, msg::kWriteError);
    if (f.AbortFlag == Abort::LinkFailed)
        f.Ui.MessageBox(msg::kUpdateFailureTitle, msg::kCommunicationError);
    return f.AbortFlag == Abort::None && ReadBackByteRange(f, blockStart, verifyEnd);
}

bool ReadBackByteRange(FormState& f, std::int16_t blockStart, std::int16_t verifyEnd)
{
    f.Link.PurgeLink(); // status not examined
    f.VerifyFrameSize = 16;
    f.BlockStart = blockStart;
    f.BlockEnd = verifyEnd;
    VerifyByteRange(f);
    if (f.AbortFlag == Abort::Failed) f.Ui.MessageBox(msg::kReadFailureTitle, msg::kVerifyError);
    if (f.AbortFlag == Abort::LinkFailed)
        f.Ui.MessageBox(msg::kUpdateFailureTitle, msg::kCommunicationError);
    return f.AbortFlag == Abort::None;
}

namespace
{
// Sets up a read of 16-byte frames from `start` to `end` (the address of the last frame).
void ReadFrames(FormState& f, std::int16_t start, std::int16_t end, Reading reading)
{
    f.VerifyFrameSize = 16;
    f.BlockStart = start;
    f.BlockEnd = end;
    ReadByteLoop(f, reading, /*showProgress=*/false);
}
} // namespace

bool TakeUnwrittenBytes(FormState& f, std::int16_t start, std::int16_t end)
{
    ReadFrames(f, start, end, Reading::Take);
    if (f.AbortFlag != Abort::None) Fail(f, msg::kUpdateFailureTitle, msg::kCommunicationError);
    return f.AbortFlag == Abort::None;
}

bool CheckUnwrittenBytes(FormState& f, std::int16_t start, std::int16_t end)
{
    f.Link.PurgeLink(); // status not examined; as before every read-back pass
    ReadFrames(f, start, end, Reading::Compare);
    if (f.AbortFlag == Abort::Failed) Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
    if (f.AbortFlag == Abort::LinkFailed)
        f.Ui.MessageBox(msg::kUpdateFailureTitle, msg::kCommunicationError);
    return f.AbortFlag == Abort::None;
}

} // namespace updater
