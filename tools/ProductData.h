// The layout of a product-data directory, the items the program carries and the sizes they must
// have. embed-data checks a directory against it before compiling the data in; make-demo-data
// writes a directory of it.
//
//   firmware/<id>.bin   "JPG" resources as stored: loader images 1 and 2 raw, the firmware
//                       images scrambled (four stored bytes per image byte)
//   pictures/<id>.bmp   device pictures, 160 x 120, 24-bit, uncompressed, bottom-up
//   icons/16.png        the window icon, 16 x 16
//   icons/32.png        the window icon, 32 x 32
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace updater::product_data
{

struct FirmwareItem
{
    int id;
    std::size_t bytes; // exact size of firmware/<id>.bin
};

// The loader images first, then the firmware images.
constexpr std::array<FirmwareItem, 24> kFirmwareItems{{
    {1, 656},     {2, 960},     {100, 32768}, {101, 32768}, {102, 32768}, {103, 32768},
    {104, 32768}, {105, 32768}, {106, 32768}, {107, 65536}, {108, 65536}, {200, 32768},
    {201, 32768}, {202, 32768}, {203, 32768}, {204, 32768}, {205, 32768}, {206, 32768},
    {207, 32768}, {208, 32768}, {209, 32768}, {212, 32768}, {300, 65536}, {400, 65536},
}};

// The exact size of firmware/<id>.bin; 0 for an id that is not carried.
constexpr std::size_t FirmwareBytes(int id)
{
    for (const auto& item : kFirmwareItems)
        if (item.id == id) return item.bytes;
    return 0;
}

constexpr std::array<int, 20> kPictureIds{100, 101, 102, 103, 104, 105, 201, 202, 203, 204,
                                          205, 206, 207, 208, 209, 210, 211, 212, 300, 400};

constexpr std::array<int, 2> kIconSizes{16, 32};

// Every picture is a complete .bmp file: BITMAPFILEHEADER (14 bytes), BITMAPINFOHEADER (40),
// then the rows bottom-up, three bytes (blue, green, red) per pixel; 480-byte rows need no
// padding.
constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 120;
constexpr std::size_t kBmpHeaderBytes = 14 + 40;
constexpr std::size_t kPictureBytes = kBmpHeaderBytes + kPictureWidth * kPictureHeight * 3;
static_assert(kPictureBytes == 57654);

inline std::string FirmwarePath(int id)
{
    return "firmware/" + std::to_string(id) + ".bin";
}
inline std::string PicturePath(int id)
{
    return "pictures/" + std::to_string(id) + ".bmp";
}
inline std::string IconPath(int size)
{
    return "icons/" + std::to_string(size) + ".png";
}

} // namespace updater::product_data
