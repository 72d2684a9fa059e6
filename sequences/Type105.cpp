#include "sequences/Type105.h"

#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/LoaderPreparation.h"
#include "protocol/Messages.h"

#include <algorithm>
#include <array>

namespace updater
{

namespace
{
// 2 x (120 + 256 + 508 + 256) blocks written and read back, then 256 + 512 read once more.
constexpr int kProgressMaximum = 2280 + 768;

void CommunicationError(FormState& f)
{
    f.Ui.MessageBox(msg::kWriteFailureTitle, msg::kCommunicationError);
    f.AbortFlag = -1;
}

void WriteError(FormState& f)
{
    f.Ui.MessageBox(msg::kWriteFailureTitle, msg::kWriteError);
    f.AbortFlag = -1;
}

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
// Words 0 to 15, before anything is written, so that the last read-back can find a write that
// landed there. These reads are an addition of this program's own to the sequence: a failed
// one is tried again within the range loops' budget of failed attempts, not the end of the
// flash.
bool ReadOwnWords(FormState& f, std::array<std::uint8_t, 32>& own)
{
    f.RetryBudget = kRetryBudget;
    for (f.BlockAddress = 0; f.BlockAddress < 16;)
    {
        f.Ui.Yield();
        if (ReadDeviceWord(f, f.BlockAddress))
        {
            for (int i = 0; i < 8; ++i) own[2 * f.BlockAddress + i] = f.Link.Rx(3 + i);
            f.BlockAddress += 4;
        }
        else if (RetryBudgetSpent(f, -1,
                                  f.Link.LinkStatus != 0 ? ExchangeFailure(f.Link)
                                                         : AttemptFailure::Data))
            return false;
    }
    return true;
}
} // namespace

void FlashType105(FormState& f)
{
    f.Ui.SetProgressMaximum(kProgressMaximum);
    std::array<std::uint8_t, 32> own{};
    if (!ReadOwnWords(f, own)) return CommunicationError(f);

    WriteLoaderMarkerAlt(f);
    if (f.AbortFlag == 0) InstallLoaderAlt(f);
    if (f.AbortFlag == 0) UnscrambleImageToWrite(f);
    if (f.AbortFlag != 0) return;

    if (f.ImageData.size() < 64) return WriteError(f);
    std::copy(own.begin(), own.end(), f.ImageData.begin());
    if (!ReadDeviceWord(f, 16)) return CommunicationError(f);
    f.ImageData[32] = f.Link.Rx(3);
    if (!ReadDeviceWord(f, 24)) return CommunicationError(f);
    for (int i = 0; i < 8; ++i) f.ImageData[48 + i] = f.Link.Rx(3 + i);
    if (!ReadDeviceWord(f, 28)) return CommunicationError(f);
    for (int i = 0; i < 8; ++i) f.ImageData[56 + i] = f.Link.Rx(3 + i);

    if (!WriteAndVerifyBlocks(f, 3072, 4092, 6144)) return WriteError(f);
    if (!WriteAndVerifyBlocks(f, 16, 2044, 32)) return WriteError(f);
    AssignRequest(f.Link, "EX");
    if (!(Exchange(f.Link, 2) && f.Link.RxStartsWith("EX"))) return CommunicationError(f);
    if (!WriteAndVerifyBlocks(f, 2048, 3068, 4096)) return WriteError(f);

    // The ranges read back before the last write, once more, with the device's own words.
    if (!VerifyBlockRange(f, 3072, 4092, 6144) || !VerifyBlockRange(f, 0, 2044, 0))
        return WriteError(f);
}

} // namespace updater
