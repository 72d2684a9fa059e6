#include "sequences/SingleRange.h"

#include "sequences/Plan.h"

namespace updater
{

void FlashSingleRange(FormState& f)
{
    const FlashPlan plan = PlanOf(f);
    const auto ownEnd = static_cast<std::int16_t>(plan.ownBelow - 16); // its last 16-byte frame
    f.Link.PurgeLink();                                                // status not examined
    f.Ui.SetProgressMaximum(plan.progressMaximum);
    // Bytes below the range are the device's own (see FlashDevice.h).
    if (!TakeUnwrittenBytes(f, 0, ownEnd)) return;
    if (!WriteAndVerifyBytes(f, plan.writes[0])) return;
    CheckUnwrittenBytes(f, 0, ownEnd);
}

} // namespace updater
