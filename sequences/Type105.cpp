#include "sequences/Type105.h"

#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/LoaderPreparation.h"
#include "protocol/Messages.h"
#include "sequences/Plan.h"

#include <algorithm>
#include <array>

namespace updater
{

namespace
{
// Reads the eight bytes of device word `address`. The reply is kept in the image, so it is
// taken only with its letters and a correct checksum, and only when a second read gives the
// same letters, data and checksum: a reply garbled on the way (two errors can cancel in the
// checksum) would otherwise be written back and then pass its own read-back.
bool ReadDeviceWord(FormState& f, std::int32_t address)
{
    AssignRequest(f.Link, "RM", address);
    if (!(Exchange(f.Link, 12) && f.Link.RxStartsWith("RM") && ReplyChecksumOk(f.Link, address, 8)))
        return false;
    const auto first = f.Link.RxBuffer;
    AssignRequest(f.Link, "RM", address);
    return Exchange(f.Link, 12) &&
           std::equal(first.begin(), first.begin() + 11, f.Link.RxBuffer.begin());
}

// Words 0 to 31, before anything is written: words 0 to 15 are never written, and words 16 to
// 31 hold the bytes the device keeps; the last read-back, and the reads of the kept words after
// the loader, can then find a write that landed there. These reads are an addition of this
// program's own to the sequence: a failed one is tried again within the range loops' budget of
// failed attempts, not the end of the flash.
bool ReadOwnWords(FormState& f, std::array<std::uint8_t, 64>& own)
{
    f.RetryBudget = kRetryBudget;
    f.Pass = {FormState::RangeWork::Kind::Reading, 0, 31};
    for (f.BlockAddress = 0; f.BlockAddress < static_cast<std::int32_t>(own.size() / 2);)
    {
        f.Ui.Yield();
        if (ReadDeviceWord(f, f.BlockAddress))
        {
            for (int i = 0; i < 8; ++i) own[2 * f.BlockAddress + i] = f.Link.Rx(3 + i);
            f.BlockAddress += 4;
        }
        else if (RetryBudgetSpent(f, Abort::Failed,
                                  !f.Link.LinkStatus.Ok() ? ExchangeFailure(f.Link)
                                                          : AttemptFailure::Data))
            return false;
    }
    return true;
}
} // namespace

void FlashType105(FormState& f)
{
    const FlashPlan plan = PlanOf(f);
    f.Ui.SetProgressMaximum(plan.progressMaximum);
    std::array<std::uint8_t, 64> own{}; // bytes 0 to plan.ownBelow - 1
    if (!ReadOwnWords(f, own)) return Fail(f, msg::kWriteFailureTitle, msg::kCommunicationError);

    WriteLoaderMarkerAlt(f);
    if (f.AbortFlag == Abort::None) InstallLoaderAlt(f);
    if (f.AbortFlag == Abort::None) UnscrambleImageToWrite(f);
    if (f.AbortFlag != Abort::None) return;

    if (f.ImageData.size() < 64) return Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
    // The kept words once more after the loader: they must be what they were before it.
    for (const std::int32_t word : {16, 24, 28})
    {
        if (!ReadDeviceWord(f, word))
            return Fail(f, msg::kWriteFailureTitle, msg::kCommunicationError);
        if (!std::equal(own.begin() + 2 * word, own.begin() + 2 * word + 8, &f.Link.RxBuffer[2]))
            return Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
    }
    // The image carries the device's own bytes where the plan keeps them.
    for (const AddressRange& r : plan.kept)
    {
        if (r.last >= static_cast<std::int32_t>(own.size())) // a byte the run never read
            return Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
        std::copy(own.begin() + r.first, own.begin() + r.last + 1, f.ImageData.begin() + r.first);
    }

    if (!WriteAndVerifyWords(f, plan.writes[0]) || !WriteAndVerifyWords(f, plan.writes[1]))
        return Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
    AssignRequest(f.Link, "EX");
    if (!(Exchange(f.Link, 2) && f.Link.RxStartsWith("EX")))
        return Fail(f, msg::kWriteFailureTitle, msg::kCommunicationError);
    if (!WriteAndVerifyWords(f, plan.writes[2]))
        return Fail(f, msg::kWriteFailureTitle, msg::kWriteError);

    // The ranges read back before the last write, once more, with the device's own words.
    if (!VerifyWords(f, plan.reverified[0]) || !VerifyWords(f, plan.reverified[1]))
        return Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
}

} // namespace updater
