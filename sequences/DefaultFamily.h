// The default family's image write, after its loader has been prepared: the top quarter of the
// image (words 3072 to 4095) first, then "EX" and "QRV" hand over to the loader's next stage,
// then the rest (words 0 to 3071). Every range is written and then read back.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

// The whole run: the loader marker and loader image 1, the image, both blocks, and the upper
// block read back once more after the lower one is written (see FlashDevice.h).
void FlashDefaultFamily(FormState& f);

void FlashUpperBlock(FormState& f);
void FlashLowerBlock(FormState& f);

} // namespace updater
