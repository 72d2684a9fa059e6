#include "sequences/DefaultFamily.h"

#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/Messages.h"

namespace updater
{

namespace
{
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
