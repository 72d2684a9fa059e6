// "Flash Device": the start of every run and the routing of a device type to its sequence.
#include "frontend/UpdaterForm.h"

#include "identify/DeviceTypeTable.h"
#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/LoaderPreparation.h"
#include "protocol/Messages.h"
#include "sequences/DefaultFamily.h"
#include "sequences/Expander.h"
#include "sequences/SingleRange.h"

namespace updater
{

namespace
{
constexpr int kDefaultProgressMaximum = 2212; // 2 x (82 + 256 + 768) blocks
constexpr int kType105ProgressMaximum = 2280; // 2 x (120 + 256 + 508 + 256) blocks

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

// Reads the eight bytes of device word `address` for the image. The reply is copied into the
// device, so it is taken only with its letters and a correct checksum: a reply garbled on the
// way would otherwise be written back and then pass its own read-back.
bool ReadDeviceWord(FormState& f, std::int32_t address)
{
    AssignRequest(f.Link, "RM", address);
    return Exchange(f.Link, 12) && f.Link.RxStartsWith("RM") && ReplyChecksumOk(f.Link, address, 8);
}

// Device type 105, after its loader and image are ready. Device words 0 to 15 are never
// written; image bytes 32 and 48 to 63 take the device's own bytes, so the device keeps them.
void FlashType105(FormState& f)
{
    if (f.ImageData.size() < 64) return WriteError(f);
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
}
} // namespace

void FlashDevice(FormState& f)
{
    f.Ui.SetButtonVisible(1, false);
    f.Ui.SetButtonVisible(2, false);
    f.Ui.SetProgressVisible(true);
    f.Ui.SetProgressValue(0);
    f.ProgressCount = 0;
    f.Ui.SetStatusText("Flashing device...");

    // Nothing is written unless every image this family writes is the one the build embedded.
    const FlashFamily family = FamilyOf(f.DeviceType);
    const int loaderImage = family == FlashFamily::Type105   ? kAltLoader.loaderImageId
                            : family == FlashFamily::Default ? kDefaultLoader.loaderImageId
                                                             : 0;
    if (!BuiltInImagesIntact(f, loaderImage)) return;

    // Each step runs only while every step before it left AbortFlag 0; a failing step has
    // shown its own message (a failed image load shows none).
    switch (family)
    {
    case FlashFamily::Type105:
        f.Ui.SetProgressMaximum(kType105ProgressMaximum);
        WriteLoaderMarkerAlt(f);
        if (f.AbortFlag == 0) InstallLoaderAlt(f);
        if (f.AbortFlag == 0) UnscrambleImageToWrite(f);
        if (f.AbortFlag == 0) FlashType105(f);
        break;
    case FlashFamily::SingleRange:
        UnscrambleImageToWrite(f);
        if (f.AbortFlag == 0) f.DeviceType == 107 ? FlashImage16K(f) : FlashImage8K(f);
        break;
    case FlashFamily::Expander:
        UnscrambleImageToWrite(f);
        if (f.AbortFlag == 0) FlashExpander(f);
        break;
    case FlashFamily::Default:
        f.Ui.SetProgressMaximum(kDefaultProgressMaximum);
        WriteLoaderMarker(f);
        if (f.AbortFlag == 0) InstallLoader(f);
        if (f.AbortFlag == 0) UnscrambleImageToWrite(f);
        if (f.AbortFlag == 0) FlashUpperBlock(f);
        if (f.AbortFlag == 0) FlashLowerBlock(f);
        break;
    }
}

} // namespace updater
