// The demonstration firmware that the build generates and embeds when no product data is
// given: which device type code and version each image carries, and how its plain image is
// made. Tests and simulated devices use it to know what flashing a built-in image must report
// (a version byte 0x25 reads "Upgrading to: v2.5").
#pragma once

#include "identify/DeviceCoding.h"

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
constexpr std::uint8_t kWordHardwareCode = 10;

// Offsets of the coded bytes in a byte-addressed image; its last two bytes are the version
// and kByteTailCode.
constexpr int kByteTypeAt = 16;
constexpr int kByteVersionAt = 18;
constexpr int kByteHardwareAt = 20;
constexpr std::uint8_t kByteHardwareCode = 15;
constexpr std::uint8_t kByteTailCode = 14;

// Image 108 is stored at the larger size, but the program reads only its first 8192 bytes.
constexpr std::array<DemoFirmware, 22> kDemoFirmware{{
    {100, 1, 0x25, Addressing::Word, 8192, 8192},
    {101, 2, 0x31, Addressing::Word, 8192, 8192},
    {102, 0, 0x42, Addressing::Word, 8192, 8192},
    {103, 5, 0x18, Addressing::Word, 8192, 8192},
    {104, 16, 0x53, Addressing::Word, 8192, 8192},
    {105, 9, 0x27, Addressing::Word, 8192, 8192},
    {106, 12, 0x34, Addressing::Byte, 8192, 8192},
    {107, 17, 0x61, Addressing::Byte, 16384, 16384},
    {108, 3, 0x19, Addressing::Byte, 16384, 8192},
    {200, 128, 0x44, Addressing::Word, 8192, 8192},
    {201, 129, 0x36, Addressing::Word, 8192, 8192},
    {202, 130, 0x72, Addressing::Word, 8192, 8192},
    {203, 131, 0x15, Addressing::Word, 8192, 8192},
    {204, 132, 0x58, Addressing::Word, 8192, 8192},
    {205, 133, 0x23, Addressing::Word, 8192, 8192},
    {206, 134, 0x47, Addressing::Word, 8192, 8192},
    {207, 135, 0x39, Addressing::Word, 8192, 8192},
    {208, 136, 0x81, Addressing::Word, 8192, 8192},
    {209, 137, 0x26, Addressing::Word, 8192, 8192},
    {212, 139, 0x65, Addressing::Word, 8192, 8192},
    {300, 32, 0x32, Addressing::Byte, 16384, 16384},
    {400, 48, 0x14, Addressing::Byte, 16384, 16384},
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
