#include "sequences/FlashDevice.h"

#include "devices/DeviceTypeTable.h"
#include "images/ImageDigest.h"
#include "protocol/LoaderPreparation.h"
#include "sequences/DefaultFamily.h"
#include "sequences/Expander.h"
#include "sequences/Plan.h"
#include "sequences/SingleRange.h"
#include "sequences/Type105.h"
#include "texts/Translatable.h"

namespace updater
{

void FlashDevice(FormState& f)
{
    f.Ui.SetButtonVisible(kFlashDevice, false);
    f.Ui.SetButtonVisible(kAbortFlash, false);
    f.Ui.SetProgressVisible(true);
    f.Ui.SetProgressValue(0);
    f.ProgressCount = 0;
    f.Ui.SetStatusText(UPDATER_TEXT("Status", "Flashing device..."));

    // Nothing is written unless every image this family writes is the one the build embedded.
    const FlashPlan plan = PlanOf(f);
    const LoaderVariant* loader = LoaderOf(plan.family->loader);
    if (!BuiltInImagesIntact(f, loader ? loader->loaderImageId : 0)) return;

    // Each step runs only while every step before it left AbortFlag 0; a failing step has
    // shown its own message (a failed image load shows none).
    switch (plan.family->family)
    {
    case FlashFamily::Type105:
        FlashType105(f);
        break;
    case FlashFamily::SingleRange:
        UnscrambleImageToWrite(f);
        if (f.AbortFlag == Abort::None) FlashSingleRange(f);
        break;
    case FlashFamily::Expander:
        UnscrambleImageToWrite(f);
        if (f.AbortFlag == Abort::None) FlashExpander(f);
        break;
    case FlashFamily::Default:
        FlashDefaultFamily(f);
        break;
    }

    // The image sat in memory while it was written and read back against itself: before the
    // flash may complete it must still be the image checked, byte for byte, apart from the
    // places where it holds the device's own bytes instead (never sent, or sent back as read).
    if (f.AbortFlag == Abort::None)
    {
        const auto recorded = RecordedPlainImage(f.Store, f.DeviceType);
        bool same = recorded && f.ImageData.size() <= recorded->size();
        for (std::size_t i = 0; same && i < f.ImageData.size(); ++i)
            same = IsKept(plan, i) || f.ImageData[i] == (*recorded)[i];
        if (!same) RefuseDamagedImage(f, f.DeviceType);
    }
}

} // namespace updater
