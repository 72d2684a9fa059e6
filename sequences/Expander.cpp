#include "sequences/Expander.h"

#include "protocol/Frames.h"
#include "protocol/Messages.h"
#include "sequences/ByteRange.h"

namespace updater
{

namespace
{
constexpr int kProgressMaximum = 28672; // twice the 14336 bytes of the main range

// "EX" with an address; the reply must be the letters "EX".
bool HandOver(FormState& f, std::int32_t address)
{
    AssignRequest(f.Link, "EX", address);
    if (Exchange(f.Link, 2) && f.Link.RxStartsWith("EX")) return true;
    f.Ui.MessageBox(msg::kUpdateFailureTitle, msg::kCommunicationError);
    f.AbortFlag = -1;
    return false;
}
} // namespace

void FlashExpander(FormState& f)
{
    f.Link.PurgeLink(); // status not examined
    f.Ui.SetProgressMaximum(kProgressMaximum);
    if (!WriteAndVerifyByteRange(f, 2048, 16320, 16368)) return;
    if (f.DeviceType == 400 || f.InstalledVersion > kLastVersionNeedingLowRange) return;

    if (!HandOver(f, 0x3A00)) return;
    // The low range follows the hand-over without a purge before it.
    if (!WriteAndVerifyByteRange(f, 256, 1984, 2032)) return;
    // The main range once more, now that nothing more is written (see FlashDevice.h).
    if (!ReadBackByteRange(f, 2048, 16368)) return;
    HandOver(f, 0x0150);
}

} // namespace updater
