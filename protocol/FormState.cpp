#include "protocol/FormState.h"

#include "images/FirmwareImage.h"

namespace updater
{

void UnscrambleImage(FormState& f)
{
    UnscrambleImage(f.Store, f.DeviceType, f.ImageLength, f.ResourceData, f.ImageData, f.AbortFlag);
}

} // namespace updater
