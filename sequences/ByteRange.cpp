#include "sequences/ByteRange.h"

#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/Messages.h"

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
} // namespace

void WriteByteRange(FormState& f)
{
    f.RetryBudget = kRetryBudget;
    f.BlockAddress = f.BlockStart;
    const std::int32_t end = f.BlockEnd, n = f.WriteFrameSize;
    while (f.BlockAddress <= end)
    {
        f.Ui.SetProgressValue(static_cast<float>(f.BlockAddress - f.BlockStart));
        f.Ui.Yield();
        if (!FrameInImage(f, n))
        {
            f.AbortFlag = -1;
            return;
        }
        BuildWriteFrame(f, &f.ImageData[f.BlockAddress], n);
        for (;;)
        {
            const bool linkOk = Exchange(f.Link, 3);
            if (linkOk && AcknowledgeOk(f.Link)) break;
            f.Ui.Yield();
            if (linkOk ? RetryBudgetSpent(f, -1, AttemptFailure::Acknowledge)
                       : RetryBudgetSpent(f, -2, ExchangeFailure(f.Link)))
                return;
        }
        f.BlockAddress += n;
    }
    f.AbortFlag = 0;
}

void VerifyByteRange(FormState& f)
{
    f.RetryBudget = kRetryBudget;
    f.BlockAddress = f.BlockStart;
    const std::int32_t end = f.BlockEnd, n = f.VerifyFrameSize;
    while (f.BlockAddress <= end)
    {
        f.Ui.SetProgressValue(static_cast<float>((2 * f.ImageLength - f.BlockStart) +
                                                 (f.BlockAddress - f.BlockStart)));
        for (;;)
        {
            f.Ui.Yield();
            if (!FrameInImage(f, n) || n + 4 > static_cast<std::int32_t>(kLinkBufferSize))
            {
                f.AbortFlag = -1;
                return;
            }
            AssignRequest(f.Link, "RM", f.BlockAddress);
            f.FrameChecksum = AddressChecksum(f.BlockAddress);
            if (!Exchange(f.Link, n + 4))
            {
                if (RetryBudgetSpent(f, -2, ExchangeFailure(f.Link))) return;
                continue;
            }
            if (!f.Link.RxStartsWith("RM"))
            {
                if (RetryBudgetSpent(f, -2, AttemptFailure::Letters)) return;
                continue;
            }
            bool good = true;
            for (std::int32_t j = 0; good && j < n; ++j)
            {
                const std::uint8_t byte = f.Link.Rx(3 + j);
                good = byte == f.ImageData[f.BlockAddress + j];
                if (good) f.FrameChecksum ^= byte;
            }
            if (good && f.Link.Rx(3 + n) == f.FrameChecksum) break;
            f.Ui.Yield();
            if (RetryBudgetSpent(f, -1, good ? AttemptFailure::Checksum : AttemptFailure::Data))
                return;
        }
        f.BlockAddress += n;
    }
    f.AbortFlag = 0;
}

bool WriteAndVerifyByteRange(FormState& f, std::int16_t blockStart, std::int16_t writeEnd,
                             std::int16_t verifyEnd)
{
    f.WriteFrameSize = 64;
    f.BlockStart = blockStart;
    f.BlockEnd = writeEnd;
    WriteByteRange(f);
    if (f.AbortFlag == -1) f.Ui.MessageBox(msg::kWriteFailureTitle, msg::kWriteError);
    if (f.AbortFlag == -2) f.Ui.MessageBox(msg::kUpdateFailureTitle, msg::kCommunicationError);
    return f.AbortFlag == 0 && ReadBackByteRange(f, blockStart, verifyEnd);
}

bool ReadBackByteRange(FormState& f, std::int16_t blockStart, std::int16_t verifyEnd)
{
    f.Link.PurgeLink(); // status not examined
    f.VerifyFrameSize = 16;
    f.BlockStart = blockStart;
    f.BlockEnd = verifyEnd;
    VerifyByteRange(f);
    if (f.AbortFlag == -1) f.Ui.MessageBox(msg::kReadFailureTitle, msg::kVerifyError);
    if (f.AbortFlag == -2) f.Ui.MessageBox(msg::kUpdateFailureTitle, msg::kCommunicationError);
    return f.AbortFlag == 0;
}

} // namespace updater
