// Device types 106 and 108 (8192-byte images) and 107 (16384 bytes): one byte-addressed range
// from byte 3072 to the end of the image, written in 64-byte frames and read back in 16-byte
// frames. Bytes 0 to 3071 of the device are never written.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

void FlashSingleRange(FormState& f);

} // namespace updater
