/*
 * Maps a device's type byte to its row (display name, firmware id, picture, image length, top-read
 * flag), and maps firmware ids to the flash family that decides how the loader counts addresses.
 * Row lookups use the type byte with bit 6 cleared, while the category label reads the whole byte.
 */
#include "identify/DeviceTypeTable.h"

#include <algorithm>
#include <array>

namespace updater
{

namespace
{
// Keys are unique and ascending, so the search below finds at most one row; keys not listed, such
// as 15 or 138, have no row. Every row with topRead set has deviceType 106, 107, 108, 300, 301,
// 302 or 400, all in byte-addressed families.
constexpr std::array<DeviceTypeRow, 32> kRows{{
    {0, "6 channel KA receiver", 102, 101, 4096, false},
    {1, "8 channel KB receiver", 100, 102, 4096, false},
    {2, "10 channel KB receiver", 101, 103, 4096, false},
    {3, "6 channel Orix-AX receiver", 108, 100, 4096, true},
    {4, "6 channel Orix-BX receiver", 108, 100, 4096, true},
    {5, "3 channel KC receiver", 103, 104, 4096, false},
    {6, "6 channel KB receiver", 102, 101, 4096, false},
    {7, "8 channel KA receiver", 100, 102, 4096, false},
    {8, "10 channel KA receiver", 101, 103, 4096, false},
    {9, "6 channel Orix-A receiver", 105, 100, 4096, false},
    {10, "6 channel Orix-B receiver", 105, 100, 4096, false},
    {11, "6 channel Wren receiver", 105, 100, 4096, false},
    {12, "6 channel Orix-AS receiver", 106, 100, 4096, true},
    {13, "6 channel Orix-BS receiver", 106, 100, 4096, true},
    {14, "6 channel Wren S receiver", 106, 100, 4096, true},
    {16, "Ruvizivud ovorezir IV", 104, 105, 4096, false},
    {17, "ZV3", 107, 100, 8192, true},
    {32, "EA Expander", 300, 300, 8192, true},
    {33, "EB Expander", 301, 301, 8192, true},
    {34, "EC Expander", 302, 302, 8192, true},
    {48, "EA-N Expander", 400, 400, 8192, true},
    {128, "Type K transmitter module", 200, 201, 4096, false},
    {129, "Type L transmitter module", 201, 202, 4096, false},
    {130, "Type M transmitter module", 202, 203, 4096, false},
    {131, "Type N transmitter module", 203, 204, 4096, false},
    {132, "Type P transmitter module", 204, 205, 4096, false},
    {133, "Type Q transmitter module", 205, 206, 4096, false},
    {134, "Type R transmitter module", 206, 207, 4096, false},
    {135, "Type S transmitter module", 207, 208, 4096, false},
    {136, "Type T transmitter", 208, 209, 4096, false},
    {137, "Type U transmitter", 209, 210, 4096, false},
    {139, "Type V transmitter module", 212, 212, 4096, false},
}};
} // namespace

std::span<const DeviceTypeRow> DeviceTypeRows()
{
    return kRows;
}

std::optional<DeviceTypeRow> FindDeviceType(std::uint8_t typeCode)
{
    // Example: 67 (64 + 3) and 3 both give key 3; 200 gives 136, because bit 7 is kept.
    const std::uint8_t key = DeviceTypeKey(typeCode);
    auto it =
        std::find_if(kRows.begin(), kRows.end(), [key](const auto& r) { return r.key == key; });
    // An unknown type yields no row rather than a default one.
    if (it == kRows.end()) return std::nullopt;
    return *it;
}

const char* CategoryLabel(std::uint8_t typeCode)
{
    // Bit 6 is not cleared here: 80 finds row 16 through FindDeviceType but gets "Receiver: v",
    // and 192 finds row 128 and gets "Transmitter: v".
    if (typeCode == 16) return "Satellite Receiver: v";
    if (typeCode == 32 || typeCode == 33 || typeCode == 34 || typeCode == 48) return "Expander: v";
    if (typeCode < 128) return "Receiver: v";
    return "Transmitter: v";
}

FlashFamily FamilyOf(std::int16_t deviceType)
{
    switch (deviceType)
    {
    case 105:
        return FlashFamily::Type105;
    case 106:
    case 107:
    case 108:
        return FlashFamily::SingleRange;
    case 300:
    case 301:
    case 302:
    case 400:
        return FlashFamily::Expander;
    // Rows using ids 100 to 104 and 200 to 212 fall here, as do 0 and any unlisted id.
    default:
        return FlashFamily::Default;
    }
}

bool IsByteAddressed(FlashFamily family)
{
    // Default and Type105 count addresses in 16-bit words.
    return family == FlashFamily::SingleRange || family == FlashFamily::Expander;
}

} // namespace updater
