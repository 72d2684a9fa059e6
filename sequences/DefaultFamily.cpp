/*
 * Runs the default family's flash as a chain of steps, each only while AbortFlag is still None:
 * the loader marker and loader, the image prepared for writing, the upper block written and read
 * back, then two hand-over requests, the lower block after a purge, and finally the upper block
 * read back once more. A failing step shows the write-failure title with a write or communication
 * error.
 */
#include "sequences/DefaultFamily.h"

#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/LoaderPreparation.h"
#include "protocol/Messages.h"
#include "sequences/Plan.h"

namespace updater
{

namespace
{
// A hand-over request without address whose reply echoes its letters.
bool HandOver(FormState& f, std::string_view letters)
{
    AssignRequest(f.Link, letters);
    return Exchange(f.Link, static_cast<std::int32_t>(letters.size())) &&
           f.Link.RxStartsWith(letters);
}
} // namespace

void FlashDefaultFamily(FormState& f)
{
    const FlashPlan plan = PlanOf(f);
    f.Ui.SetProgressMaximum(plan.progressMaximum);
    WriteLoaderMarker(f);
    if (f.AbortFlag == Abort::None) InstallLoader(f);
    if (f.AbortFlag == Abort::None) UnscrambleImageToWrite(f);
    if (f.AbortFlag == Abort::None) FlashUpperBlock(f);
    if (f.AbortFlag == Abort::None) FlashLowerBlock(f);
    // The plan's first re-verified range is read again here because the lower block's writes came
    // after its own read-back (see FlashDevice.h).
    const AddressRange& upper = plan.reverified[0];
    if (f.AbortFlag == Abort::None && !VerifyWords(f, upper))
        Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
}

void FlashUpperBlock(FormState& f)
{
    if (!WriteAndVerifyWords(f, PlanOf(f).writes[0]))
        return Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
    if (!HandOver(f, "EX") || !HandOver(f, "QRV"))
        return Fail(f, msg::kWriteFailureTitle, msg::kCommunicationError);
}

void FlashLowerBlock(FormState& f)
{
    f.Link.PurgeLink(); // status not examined
    if (!WriteAndVerifyWords(f, PlanOf(f).writes[1]))
        return Fail(f, msg::kWriteFailureTitle, msg::kWriteError);
}

} // namespace updater
