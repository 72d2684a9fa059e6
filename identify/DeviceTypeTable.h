// The device type table: what each device type byte means to the updater.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace updater
{

struct DeviceTypeRow
{
    std::uint8_t key;        // the type byte with bit 6 cleared
    const char* displayName; // shown in the device line
    std::int16_t deviceType; // firmware image id and flash sequence selector
    std::int16_t pictureId;  // bitmap shown for the device
    std::int32_t imageWords; // image length in 16-bit words (imageLength in the documents)
    bool topRead;            // the installed version sits at the top of the image area
};

// Every row, in key order.
std::span<const DeviceTypeRow> DeviceTypeRows();

// The row for a whole type byte (bit 6 is ignored), or nothing.
std::optional<DeviceTypeRow> FindDeviceType(std::uint8_t typeCode);
constexpr std::uint8_t DeviceTypeKey(std::uint8_t typeCode)
{
    return typeCode & 191;
}

// The label that opens the status line, chosen from the whole type byte, bit 6 included.
const char* CategoryLabel(std::uint8_t typeCode);

// The family sequence a device type is flashed with.
enum class FlashFamily
{
    Default,     // loader first, then the image in 8-byte blocks of word addresses
    Type105,     // its own loader, then three word-addressed ranges keeping some device bytes
    SingleRange, // 106, 107, 108: one byte-addressed range
    Expander,    // 300, 301, 302, 400
};
FlashFamily FamilyOf(std::int16_t deviceType);
// Whether the family's loader counts addresses in bytes (64-byte writes, 16-byte read-backs)
// rather than in 16-bit words (8-byte blocks).
bool IsByteAddressed(FlashFamily family);

} // namespace updater
