// The demonstration firmware that the build generates and embeds when no product data is
// given: which device type code and version each image carries, and how its plain image is
// made. Tests and simulated devices use it to know what flashing a built-in image must report
// (a version byte 0x25 reads "Upgrading to: v2.5").
#pragma once

#include "devices/DeviceCoding.h"
#include "devices/DeviceTypeTable.h"
#include "tools/ProductData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace updater::demo
{

// Where the program looks for an image's identification bytes.
enum class Addressing
{
    Word, // images flashed by word address: type, version and hardware code near the start
    Byte, // images flashed by byte address: the same near the start, the version again at the end
};

struct DemoFirmware
{
    int id;                // "JPG" resource id
    std::uint8_t typeCode; // type code of the first device type that uses the image
    std::uint8_t version;  // high nibble major, low nibble minor
    Addressing addressing;
    int plainBytes; // plain image packed into the resource (a quarter of the stored size)
    int imageBytes; // the part of it the program uses: 2 x its image length in words
};

// Offsets of the coded bytes in a word-addressed image.
constexpr int kWordTypeAt = 32;
constexpr int kWordVersionAt = 34;
constexpr int kWordHardwareAt = 36;
constexpr std::uint8_t kWordHardwareCode = Family(FlashFamily::Default).hardwareCode;

// Offsets of the coded bytes in a byte-addressed image; its last two bytes are the version
// and kByteTailCode.
constexpr int kByteTypeAt = 16;
constexpr int kByteVersionAt = 18;
constexpr int kByteHardwareAt = 20;
constexpr std::uint8_t kByteHardwareCode = Family(FlashFamily::SingleRange).hardwareCode;
constexpr std::uint8_t kByteTailCode = 14;

// The demonstration image of firmware image `id` with this version: its type code, addressing
// and length from the device table's first row of that device type, its stored size from the
// product data's layout (a quarter of it is the plain image).
consteval DemoFirmware MakeDemoFirmware(int id, std::uint8_t version)
{
    const int index = RowIndexOfDeviceType(id);
    if (index < 0 || product_data::FirmwareBytes(id) == 0)
        throw "a demonstration image needs a row of its device type and a firmware item";
    const DeviceTypeRow& row = device_table::kRows[static_cast<std::size_t>(index)];
    return {id,
            row.key,
            version,
            Family(row.family).byteAddressed ? Addressing::Byte : Addressing::Word,
            static_cast<int>(product_data::FirmwareBytes(id) / 4),
            2 * row.imageWords};
}

// Image 108 is stored at the larger size, but the program reads only its first 8192 bytes.
constexpr std::array<DemoFirmware, 22> kDemoFirmware{{
    MakeDemoFirmware(100, 0x25), MakeDemoFirmware(101, 0x31), MakeDemoFirmware(102, 0x42),
    MakeDemoFirmware(103, 0x18), MakeDemoFirmware(104, 0x53), MakeDemoFirmware(105, 0x27),
    MakeDemoFirmware(106, 0x34), MakeDemoFirmware(107, 0x61), MakeDemoFirmware(108, 0x19),
    MakeDemoFirmware(200, 0x44), MakeDemoFirmware(201, 0x36), MakeDemoFirmware(202, 0x72),
    MakeDemoFirmware(203, 0x15), MakeDemoFirmware(204, 0x58), MakeDemoFirmware(205, 0x23),
    MakeDemoFirmware(206, 0x47), MakeDemoFirmware(207, 0x39), MakeDemoFirmware(208, 0x81),
    MakeDemoFirmware(209, 0x26), MakeDemoFirmware(212, 0x65), MakeDemoFirmware(300, 0x32),
    MakeDemoFirmware(400, 0x14),
}};

// The demonstration image of this id, or nullptr.
constexpr const DemoFirmware* FindDemoFirmware(int id)
{
    for (const auto& f : kDemoFirmware)
        if (f.id == id) return &f;
    return nullptr;
}

// The seed its plain image was packed with.
constexpr std::uint32_t DemoPackSeed(int id)
{
    return static_cast<std::uint32_t>(id);
}

// The plain image: a fixed pseudo-random byte stream per id standing in for code, with the
// coded identification and version bytes where the program reads them.
inline std::vector<std::uint8_t> MakeDemoPlainImage(const DemoFirmware& f)
{
    std::vector<std::uint8_t> image(static_cast<std::size_t>(f.plainBytes));
    std::uint32_t state = 0x6D2B79F5u ^ (static_cast<std::uint32_t>(f.id) * 0x9E3779B1u);
    if (state == 0) state = 1;
    for (auto& b : image)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    auto put = [&image](int at, std::uint8_t value)
    { image[static_cast<std::size_t>(at)] = EncodeDeviceByte(value); };
    if (f.addressing == Addressing::Word)
    {
        put(kWordTypeAt, f.typeCode);
        put(kWordVersionAt, f.version);
        put(kWordHardwareAt, kWordHardwareCode);
    }
    else
    {
        put(kByteTypeAt, f.typeCode);
        put(kByteVersionAt, f.version);
        put(kByteHardwareAt, kByteHardwareCode);
        put(f.imageBytes - 2, f.version);
        put(f.imageBytes - 1, kByteTailCode);
    }
    return image;
}

} // namespace updater::demo
