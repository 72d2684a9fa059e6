#include "protocol/BlockTransfer.h"

#include "protocol/Frames.h"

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

void BlockDone(FormState& f)
{
    ++f.ProgressCount;
    f.Ui.SetProgressValue(static_cast<float>(f.ProgressCount));
    f.BlockAddress += kBlockAddresses;
}

} // namespace

bool RetryBudgetSpent(FormState& f, std::int16_t failure)
{
    if (--f.RetryBudget > 0)
    {
        f.Link.DiscardReceived(); // status not examined: the next exchange tells
        return false;
    }
    f.AbortFlag = failure;
    return true;
}

void WriteBlocks(FormState& f)
{
    f.RetryBudget = kRetryBudget;
    f.BlockAddress = f.BlockStart;
    while (f.BlockAddress <= f.BlockEnd)
    {
        f.Ui.Yield();
        if (!BlockInImage(f))
        {
            f.AbortFlag = -1;
            return;
        }
        BuildWriteFrame(f, &f.ImageData[f.BlockOffset], kBlockBytes);
        f.BlockOffset = static_cast<std::int16_t>(f.BlockOffset + kBlockBytes);
        // The frame stays in TxBuffer as built: a retry sends exactly the same bytes.
        while (!(Exchange(f.Link, 3) && AcknowledgeOk(f.Link)))
        {
            f.Ui.Yield();
            if (RetryBudgetSpent(f, -1)) return;
        }
        BlockDone(f);
    }
}

void VerifyBlocks(FormState& f)
{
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
                f.AbortFlag = -1;
                return;
            }
            AssignRequest(f.Link, "RM", f.BlockAddress);
            f.FrameChecksum = AddressChecksum(f.BlockAddress);
            bool good = Exchange(f.Link, 12) && f.Link.RxStartsWith("RM");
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
            f.BlockOffset = blockOffset;
            if (RetryBudgetSpent(f, -1)) return;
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
    if (f.AbortFlag != 0) return false;
    f.BlockStart = blockStart;
    f.BlockEnd = blockEnd;
    f.BlockOffset = blockOffset;
    VerifyBlocks(f);
    return f.AbortFlag == 0;
}

} // namespace updater
