// The expanders (device types 300, 301, 302 and 400), 16384-byte images in byte addresses.
// The main range, bytes 2048 to 16383, is written and read back. Expanders other than 400 whose
// installed firmware is 1.7 (0x17) or older also get bytes 256 to 2047 rewritten, framed by two
// "EX" requests with an address. Bytes 0 to 255 are never sent.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

void FlashExpander(FormState& f);

} // namespace updater
