#include "sequences/Expander.h"

#include "protocol/Frames.h"
#include "protocol/Messages.h"
#include "sequences/Plan.h"

namespace updater
{

namespace
{
// "EX" with an address; the reply must be the letters "EX".
bool HandOver(FormState& f, std::int32_t address)
{
    AssignRequest(f.Link, "EX", address);
    if (Exchange(f.Link, 2) && f.Link.RxStartsWith("EX")) return true;
    Fail(f, msg::kUpdateFailureTitle, msg::kCommunicationError);
    return false;
}
} // namespace

void FlashExpander(FormState& f)
{
    f.Link.PurgeLink(); // status not examined
    const FlashPlan plan = PlanOf(f);
    f.Ui.SetProgressMaximum(plan.progressMaximum);
    // Bytes below the first one written are the device's own (see FlashDevice.h).
    const auto unwrittenEnd = static_cast<std::int16_t>(plan.ownBelow - 16);
    if (!TakeUnwrittenBytes(f, 0, unwrittenEnd)) return;
    if (!WriteAndVerifyBytes(f, plan.writes[0])) return;
    if (plan.writes.size() == 1) // no low range
    {
        CheckUnwrittenBytes(f, 0, unwrittenEnd);
        return;
    }

    if (!HandOver(f, 0x3A00)) return;
    // The low range follows the hand-over without a purge before it.
    if (!WriteAndVerifyBytes(f, plan.writes[1])) return;
    // The main range once more, now that nothing more is written (see FlashDevice.h).
    if (!ReadBackBytes(f, plan.reverified[0]) || !CheckUnwrittenBytes(f, 0, unwrittenEnd)) return;
    HandOver(f, 0x0150);
}

} // namespace updater
