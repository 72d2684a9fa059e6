/*
 * Gives the flash steps their shared ways to stop: a message box, then AbortFlag -1, with a
 * damaged built-in image first logged by its id. The unscrambling wrappers run the image store's
 * work on the state's fields and turn its result into AbortFlag.
 */
#include "protocol/FormState.h"

#include "images/FirmwareImage.h"
#include "images/ImageDigest.h"
#include "link/SupportLog.h"
#include "protocol/Messages.h"

namespace updater
{

void Fail(FormState& f, const char* title, const char* text)
{
    f.Ui.MessageBox(title, text);
    f.AbortFlag = Abort::Failed;
}

void RefuseDamagedImage(FormState& f, int id)
{
    LogLine(f.Link.Log(),
            "built-in image %d does not match the digest recorded when the "
            "program was built",
            id);
    Fail(f, msg::kUpdateFailureTitle, msg::kDamagedProgram);
}

void UnscrambleImage(FormState& f)
{
    f.AbortFlag = UnscrambleImage(f.Store, f.DeviceType, f.ImageWords, f.ResourceData, f.ImageData)
                      ? Abort::None
                      : Abort::Failed;
}

void UnscrambleImageToWrite(FormState& f)
{
    UnscrambleImage(f);
    if (f.AbortFlag == Abort::None && !IsPrefixOfRecordedImage(f.Store, f.DeviceType, f.ImageData))
        RefuseDamagedImage(f, f.DeviceType);
}

bool BuiltInImagesIntact(FormState& f, int loaderImageId)
{
    // The loader is checked before the device's own image, and the first damaged one ends the
    // loop. An id of 0 is skipped, and any result other than Damaged passes.
    for (int id : {loaderImageId, static_cast<int>(f.DeviceType)})
        if (id != 0 && CheckRecordedImage(f.Store, id) == ImageCheck::Damaged)
        {
            RefuseDamagedImage(f, id);
            return false;
        }
    return true;
}

} // namespace updater
