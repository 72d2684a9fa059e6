// The default family's image write, after its loader has been prepared: the top quarter of the
// image (words 3072 to 4095) first, then "EX" and "QRV" hand over to the loader's next stage,
// then the rest (words 0 to 3071). Every range is written and then read back.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

void FlashUpperBlock(FormState& f);
void FlashLowerBlock(FormState& f);

} // namespace updater
