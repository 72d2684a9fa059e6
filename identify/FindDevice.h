// "Find Device": asks the device who it is, looks it up, reads the version the update would
// install from the built-in image, and shows picture, name and both versions with "Flash
// Device" and "Abort Flash". A refusal shows one message; AbortFlag tells the caller whether to
// return the window to idle.
#pragma once

#include "protocol/FormState.h"
#include "texts/Translatable.h"

namespace updater
{

// The versions line's middle: "Receiver: v2.1  -  Upgrading to: v8.2".
constexpr const char* kUpgradingTo = UPDATER_TEXT("Status", "  -  Upgrading to: v");

// The "IF" reply pairs (reply bytes 3 and 4) of the RF firmware this updater works with.
bool AcceptedRfPair(std::uint8_t major, std::uint8_t minor);

// What "Find Device" found.
struct Finding
{
    enum class Kind : std::uint8_t
    {
        Device,     // identified: "Flash Device" and "Abort Flash" are offered
        NoDevice,   // "No device detected!"
        Unreadable, // "Error reading device!"
        Refused,    // a device that cannot be flashed, for `reason`
        BoxLost,    // "USB Error": the link is gone and the window unloaded
    };
    enum class Reason : std::uint8_t
    {
        None,
        NoFlashableCpu, // hardware code 13
        RfFirmware,     // its RF firmware must be upgraded first
        NotSupported,   // no row, or no image for it
    };
    Kind kind = Kind::NoDevice;
    Reason reason = Reason::None;
    bool operator==(const Finding&) const = default;
};

// CheckDevice in the system's documents.
Finding FindDevice(FormState& f);

} // namespace updater
