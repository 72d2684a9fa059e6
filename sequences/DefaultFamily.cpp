#include "sequences/DefaultFamily.h"

#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/LoaderPreparation.h"
#include "protocol/Messages.h"

namespace updater
{

namespace
{
// 2 x (82 + 256 + 768) blocks written and read back, then the upper 256 read once more.
constexpr int kProgressMaximum = 2212 + 256;

void Fail(FormState& f, const char* text)
{
    f.Ui.MessageBox(msg::kWriteFailureTitle, text);
    f.AbortFlag = -1;
}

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
    f.Ui.SetProgressMaximum(kProgressMaximum);
    WriteLoaderMarker(f);
    if (f.AbortFlag == 0) InstallLoader(f);
    if (f.AbortFlag == 0) UnscrambleImageToWrite(f);
    if (f.AbortFlag == 0) FlashUpperBlock(f);
    if (f.AbortFlag == 0) FlashLowerBlock(f);
    if (f.AbortFlag == 0 && !VerifyBlockRange(f, 3072, 4092, 6144)) Fail(f, msg::kWriteError);
}

void FlashUpperBlock(FormState& f)
{
    if (!WriteAndVerifyBlocks(f, 3072, 4092, 6144)) return Fail(f, msg::kWriteError);
    if (!HandOver(f, "EX") || !HandOver(f, "QRV")) return Fail(f, msg::kCommunicationError);
}

void FlashLowerBlock(FormState& f)
{
    f.Link.PurgeLink(); // status not examined
    if (!WriteAndVerifyBlocks(f, 0, 3068, 0)) return Fail(f, msg::kWriteError);
}

} // namespace updater
