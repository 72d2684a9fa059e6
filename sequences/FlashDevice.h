// "Flash Device": the start of every run, the routing of a device type to its family's
// sequence, and the last check of the image before the run may complete.
//
// A write request's address travels under the same 8-bit XOR as its data: two bit errors on the
// wire, one in the address and one at the same bit of another byte, leave the checksum right,
// and the device stores the frame somewhere else and acknowledges it. Nothing in the reply
// shows it. Where that place was read back already, a range's own read-back cannot see it; so
// every family whose run writes again after a range was read back reads those ranges once
// more after its last write (the default family its upper block, type 105 its first two ranges
// with the device's own words 0 to 15, the expanders with a low range their main range). Only
// then may the run complete.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

// Shows the progress bar and runs the update sequence of DeviceType. AbortFlag is 0 afterwards
// only when every range was written and read back and the image is still the one built in.
void FlashDevice(FormState& f);

} // namespace updater
