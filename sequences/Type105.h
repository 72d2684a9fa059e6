// Device type 105: the default family's kind of loader at other addresses (marker and loader
// image 2), then the image in three ranges, words 3072 to 4095, 16 to 2047 and, after an "EX",
// 2048 to 3071. Words 0 to 15 are never written, and bytes 32 and 48 to 63 of the image take
// the device's own bytes, so that the device keeps them.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

void FlashType105(FormState& f);

} // namespace updater
