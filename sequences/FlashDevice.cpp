#include "sequences/FlashDevice.h"

#include "identify/DeviceTypeTable.h"
#include "images/ImageDigest.h"
#include "protocol/LoaderPreparation.h"
#include "sequences/DefaultFamily.h"
#include "sequences/Expander.h"
#include "sequences/SingleRange.h"
#include "sequences/Type105.h"

namespace updater
{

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
        FlashType105(f);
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
        FlashDefaultFamily(f);
        break;
    }

    // The image sat in memory while it was written and read back against itself: before the
    // flash may complete it must still be the image checked, byte for byte (apart from the
    // device's own bytes that type 105 keeps).
    if (f.AbortFlag == 0)
    {
        const auto recorded = RecordedPlainImage(f.Store, f.DeviceType);
        bool same = recorded && f.ImageData.size() <= recorded->size();
        for (std::size_t i = 0; same && i < f.ImageData.size(); ++i)
        {
            const bool kept = family == FlashFamily::Type105 && (i <= 32 || (i >= 48 && i < 64));
            same = kept || f.ImageData[i] == (*recorded)[i];
        }
        if (!same) RefuseDamagedImage(f, f.DeviceType);
    }
}

} // namespace updater
