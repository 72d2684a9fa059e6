// "Find Device": asks the device who it is, looks it up, reads the version the update would
// install from the built-in image, and shows picture, name and both versions with "Flash
// Device" and "Abort Flash". A refusal shows one message; AbortFlag tells the caller whether to
// return the window to idle.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

// The "IF" reply pairs (reply bytes 3 and 4) of the RF firmware this updater works with.
bool AcceptedRfPair(std::uint8_t major, std::uint8_t minor);

// CheckDevice in the system's documents.
void FindDevice(FormState& f);

} // namespace updater
