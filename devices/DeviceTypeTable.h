// The device table: what each device type byte means to the updater, and what each family of
// devices needs to be flashed. A new device type is a row here; a new family is a row of the
// family table, its sequence (sequences/) and its product data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace updater
{

// The family sequence a device type is flashed with.
enum class FlashFamily : std::uint8_t
{
    Default,     // loader first, then the image in 8-byte blocks of word addresses
    Type105,     // its own loader, then three word-addressed ranges keeping some device bytes
    SingleRange, // 106, 107, 108: one byte-addressed range
    Expander,    // 300, 301, 302, 400
};

// The loader a family's run installs before its image.
enum class LoaderKind : std::uint8_t
{
    None,
    Standard,    // loader image 1 at words 32 to 359, with its marker
    Alternative, // loader image 2 at words 2560 to 3039, with its own marker
};

// The label that opens the status line for a device of the row's own type byte.
enum class Category : std::uint8_t
{
    Receiver,
    SatelliteReceiver,
    Expander,
    Transmitter,
};

struct DeviceTypeRow
{
    std::uint8_t key;        // the type byte with bit 6 cleared
    const char* displayName; // shown in the device line
    std::int16_t deviceType; // firmware image id and flash sequence selector
    std::int16_t pictureId;  // bitmap shown for the device
    std::int32_t imageWords; // image length in 16-bit words (imageLength in the documents)
    bool topRead;            // the installed version sits at the top of the image area
    FlashFamily family;
    Category category;    // for the type byte itself; with bit 6 set the label goes by its range
    bool asksRf;          // "IF" is asked: the device has an RF part (for the type byte itself)
    bool lowRangeWhenOld; // installed firmware 1.7 or older also gets the low range (expanders)
};

// What every device of a family shares.
struct FamilyDescription
{
    FlashFamily family;
    const char* name; // in the soak's tallies
    LoaderKind loader;
    // The loader counts addresses in bytes (64-byte writes, 16-byte read-backs, 16 data bytes
    // in a read reply, the checksum at reply position 19) rather than in 16-bit words (8-byte
    // blocks and replies).
    bool byteAddressed;
    bool handOverWithAddress;  // "EX" carries an address
    std::uint8_t hardwareCode; // the hardware code its images are made for
};

namespace device_table
{
using F = FlashFamily;
using C = Category;
constexpr auto R = C::Receiver, S = C::SatelliteReceiver, E = C::Expander, T = C::Transmitter;

inline constexpr std::array<FamilyDescription, 4> kFamilies{{
    {F::Default, "default (8-byte blocks)", LoaderKind::Standard, false, false, 10},
    {F::Type105, "device type 105", LoaderKind::Alternative, false, false, 10},
    {F::SingleRange, "106, 107, 108", LoaderKind::None, true, false, 15},
    {F::Expander, "expanders", LoaderKind::None, true, true, 15},
}};

inline constexpr std::array<DeviceTypeRow, 32> kRows{{
    {0, "6 channel KA receiver", 102, 101, 4096, false, F::Default, R, true, false},
    {1, "8 channel KB receiver", 100, 102, 4096, false, F::Default, R, true, false},
    {2, "10 channel KB receiver", 101, 103, 4096, false, F::Default, R, true, false},
    {3, "6 channel Orix-AX receiver", 108, 100, 4096, true, F::SingleRange, R, true, false},
    {4, "6 channel Orix-BX receiver", 108, 100, 4096, true, F::SingleRange, R, true, false},
    {5, "3 channel KC receiver", 103, 104, 4096, false, F::Default, R, true, false},
    {6, "6 channel KB receiver", 102, 101, 4096, false, F::Default, R, true, false},
    {7, "8 channel KA receiver", 100, 102, 4096, false, F::Default, R, true, false},
    {8, "10 channel KA receiver", 101, 103, 4096, false, F::Default, R, true, false},
    {9, "6 channel Orix-A receiver", 105, 100, 4096, false, F::Type105, R, true, false},
    {10, "6 channel Orix-B receiver", 105, 100, 4096, false, F::Type105, R, true, false},
    {11, "6 channel Wren receiver", 105, 100, 4096, false, F::Type105, R, true, false},
    {12, "6 channel Orix-AS receiver", 106, 100, 4096, true, F::SingleRange, R, true, false},
    {13, "6 channel Orix-BS receiver", 106, 100, 4096, true, F::SingleRange, R, true, false},
    {14, "6 channel Wren S receiver", 106, 100, 4096, true, F::SingleRange, R, true, false},
    {16, "Ruvizivud ovorezir IV", 104, 105, 4096, false, F::Default, S, true, false},
    {17, "ZV3", 107, 100, 8192, true, F::SingleRange, R, true, false},
    {32, "EA Expander", 300, 300, 8192, true, F::Expander, E, false, true},
    {33, "EB Expander", 301, 301, 8192, true, F::Expander, E, false, true},
    {34, "EC Expander", 302, 302, 8192, true, F::Expander, E, false, true},
    {48, "EA-N Expander", 400, 400, 8192, true, F::Expander, E, true, false},
    {128, "Type K transmitter module", 200, 201, 4096, false, F::Default, T, true, false},
    {129, "Type L transmitter module", 201, 202, 4096, false, F::Default, T, true, false},
    {130, "Type M transmitter module", 202, 203, 4096, false, F::Default, T, true, false},
    {131, "Type N transmitter module", 203, 204, 4096, false, F::Default, T, true, false},
    {132, "Type P transmitter module", 204, 205, 4096, false, F::Default, T, true, false},
    {133, "Type Q transmitter module", 205, 206, 4096, false, F::Default, T, true, false},
    {134, "Type R transmitter module", 206, 207, 4096, false, F::Default, T, true, false},
    {135, "Type S transmitter module", 207, 208, 4096, false, F::Default, T, true, false},
    {136, "Type T transmitter", 208, 209, 4096, false, F::Default, T, true, false},
    {137, "Type U transmitter", 209, 210, 4096, false, F::Default, T, true, false},
    {139, "Type V transmitter module", 212, 212, 4096, false, F::Default, T, true, false},
}};
} // namespace device_table

// Every row, in key order.
std::span<const DeviceTypeRow> DeviceTypeRows();

// The row for a whole type byte (bit 6 is ignored), or nothing.
std::optional<DeviceTypeRow> FindDeviceType(std::uint8_t typeCode);
constexpr std::uint8_t DeviceTypeKey(std::uint8_t typeCode)
{
    return typeCode & 191;
}

// The index in the table of the first row that flashes this device type (firmware image id);
// -1 when none does. (An index rather than a pointer: a pointer compared at compile time is not
// a constant expression in a build with the undefined-behaviour sanitizer.)
constexpr int RowIndexOfDeviceType(int deviceType)
{
    for (std::size_t i = 0; i < device_table::kRows.size(); ++i)
        if (device_table::kRows[i].deviceType == deviceType) return static_cast<int>(i);
    return -1;
}
// That row, or nullptr.
constexpr const DeviceTypeRow* RowOfDeviceType(int deviceType)
{
    const int i = RowIndexOfDeviceType(deviceType);
    return i < 0 ? nullptr : &device_table::kRows[static_cast<std::size_t>(i)];
}

// The label that opens the status line, chosen from the whole type byte, bit 6 included: the
// row's category for its own type byte, else "Receiver: v" below 128 and "Transmitter: v" above.
const char* CategoryLabel(std::uint8_t typeCode);
// Whether "Find Device" asks this whole type byte's RF firmware ("IF").
bool AsksRfFirmware(std::uint8_t typeCode);

// Each family's description sits at its enumerator's place.
static_assert(
    []
    {
        for (std::size_t i = 0; i < device_table::kFamilies.size(); ++i)
            if (device_table::kFamilies[i].family != FlashFamily(i)) return false;
        return true;
    }());

constexpr const FamilyDescription& Family(FlashFamily family)
{
    return device_table::kFamilies[static_cast<std::size_t>(family)];
}
// The family of a device type (firmware image id); the default family for one without a row.
constexpr FlashFamily FamilyOf(std::int16_t deviceType)
{
    const DeviceTypeRow* row = RowOfDeviceType(deviceType);
    return row ? row->family : FlashFamily::Default;
}
// Whether the family's loader counts addresses in bytes rather than in 16-bit words.
constexpr bool IsByteAddressed(FlashFamily family)
{
    return Family(family).byteAddressed;
}

// An address range of the device, first to last inclusive, in the units its loader counts
// (16-bit words or bytes).
struct AddressRange
{
    std::int32_t first = 0, last = 0;
    bool operator==(const AddressRange&) const = default;
};

// What a run of "Flash Device" does for one device: its ranges, in the order the family's
// sequence writes them, and what it reads around them.
struct FlashPlan
{
    const FamilyDescription* family = nullptr;
    std::vector<AddressRange> writes;     // each written, then read back
    std::vector<AddressRange> reverified; // read back once more after the last write
    // Image bytes that carry the device's own bytes instead: never sent, or sent back as read
    // from the device. Byte addresses.
    std::vector<AddressRange> kept;
    // Bytes 0 to ownBelow - 1 are read before the first write and read back after the last one
    // (0: none are).
    std::int32_t ownBelow = 0;
    int progressMaximum = 0;
    // The exchanges of the longest flash of such a device without a failed attempt, and the
    // range passes it makes (each with its own budget of failed attempts): the soak's bound.
    int longestRunExchanges = 0;
    int rangePasses = 0;
};
// The plan for a row's device with this installed version.
FlashPlan PlanFor(const DeviceTypeRow& row, std::uint8_t installedVersion);
// The same for the first row of a device type (firmware image id): its ranges follow the row's
// own image length, never a length set elsewhere, so an image found shorter than the row's
// fails its writes rather than shrinking them. Nothing without a row.
std::optional<FlashPlan> PlanFor(std::int16_t deviceType, std::uint8_t installedVersion);

// The words a loader image is written to; an empty range for None.
AddressRange LoaderWords(LoaderKind loader);

// Whether byte `index` of the image is one of the plan's kept bytes.
bool IsKept(const FlashPlan& plan, std::size_t index);

} // namespace updater
