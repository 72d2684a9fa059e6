#include "images/BuiltInImages.h"

#include "devices/DeviceCoding.h"
#include "devices/DeviceTypeTable.h"
#include "images/FirmwareImage.h"
#include "tools/DemoFirmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace updater
{
namespace
{

std::uint32_t Le32(ByteView b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

std::uint32_t Be32(ByteView b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// The sizes the program relies on, stated here rather than taken from the generator's tables.
TEST(BuiltInImages, CarriesEveryResourceAtItsSize)
{
    const BuiltInImages store;
    struct Sized
    {
        int id;
        std::size_t bytes;
    };
    for (const Sized r : std::initializer_list<Sized>{
             {1, 656},     {2, 960},     {100, 32768}, {101, 32768}, {102, 32768}, {103, 32768},
             {104, 32768}, {105, 32768}, {106, 32768}, {107, 65536}, {108, 65536}, {200, 32768},
             {201, 32768}, {202, 32768}, {203, 32768}, {204, 32768}, {205, 32768}, {206, 32768},
             {207, 32768}, {208, 32768}, {209, 32768}, {212, 32768}, {300, 65536}, {400, 65536}})
    {
        const auto jpg = store.Jpg(r.id);
        ASSERT_TRUE(jpg.has_value()) << "JPG " << r.id;
        EXPECT_EQ(jpg->size(), r.bytes) << "JPG " << r.id;
    }

    for (int id : {100, 101, 102, 103, 104, 105, 201, 202, 203, 204,
                   205, 206, 207, 208, 209, 210, 211, 212, 300, 400})
    {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        const auto bmp = store.Bitmap(id);
        ASSERT_TRUE(bmp.has_value());
        ASSERT_EQ(bmp->size(), 57654u);
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bmp->data()), 2), "BM");
        EXPECT_EQ(Le32(*bmp, 10), 54u);  // pixels right after the two headers
        EXPECT_EQ(Le32(*bmp, 18), 160u); // width
        EXPECT_EQ(Le32(*bmp, 22), 120u); // height, positive: bottom-up
        EXPECT_EQ((*bmp)[28], 24);       // bits per pixel
        EXPECT_EQ(Le32(*bmp, 30), 0u);   // BI_RGB
    }

    for (std::uint32_t size : {16u, 32u})
    {
        SCOPED_TRACE("icon " + std::to_string(size));
        const auto png = store.Icon(static_cast<int>(size));
        ASSERT_TRUE(png.has_value());
        ASSERT_GT(png->size(), 24u);
        constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        EXPECT_TRUE(std::equal(png->begin(), png->begin() + 8, kSignature));
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(png->data()) + 12, 4), "IHDR");
        EXPECT_EQ(Be32(*png, 16), size);
        EXPECT_EQ(Be32(*png, 20), size);
    }
}

TEST(BuiltInImages, AnswersNothingForResourcesItDoesNotCarry)
{
    const BuiltInImages store;
    for (int id : {-1, 0, 3, 99, 109, 199, 210, 211, 213, 301, 302, 401})
        EXPECT_FALSE(store.Jpg(id).has_value()) << "JPG " << id;
    for (int id : {0, 1, 2, 106, 107, 108, 200, 213, 301, 302})
        EXPECT_FALSE(store.Bitmap(id).has_value()) << "bitmap " << id;
    for (int size : {0, 1, 2, 24, 48})
        EXPECT_FALSE(store.Icon(size).has_value()) << "icon " << size;
}

// Each embedded demonstration image unpacks, at the length the device table gives its first
// device, to the generator's plain image, and carries the coded type, version and hardware
// bytes at the places the program reads them.
TEST(BuiltInImages, DemoImagesCarryTheirIdentificationWhereTheProgramReadsIt)
{
    if (!UPDATER_DEMO_DATA) GTEST_SKIP() << "product data is embedded, not the demonstration data";
    const BuiltInImages store;
    for (const auto& f : demo::kDemoFirmware)
    {
        SCOPED_TRACE("image " + std::to_string(f.id));
        const auto row = FindDeviceType(f.typeCode);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->deviceType, f.id);
        const auto first = std::find_if(DeviceTypeRows().begin(), DeviceTypeRows().end(),
                                        [&](const auto& r) { return r.deviceType == f.id; });
        EXPECT_EQ(first->key, f.typeCode) << "not the first device type using the image";
        EXPECT_EQ(2 * row->imageWords, f.imageBytes);
        EXPECT_EQ(row->topRead, f.addressing == demo::Addressing::Byte);
        EXPECT_NE(FormatVersion(f.version), "?.?");
        EXPECT_LE(f.version & 0x0F, 9);

        std::vector<std::uint8_t> resource, image;
        std::int16_t abort = 99;
        abort = UnscrambleImage(store, static_cast<std::int16_t>(f.id), row->imageWords, resource,
                                image)
                    ? 0
                    : -1;
        ASSERT_EQ(abort, 0);
        const auto plain = demo::MakeDemoPlainImage(f);
        ASSERT_EQ(image.size(), static_cast<std::size_t>(f.imageBytes));
        EXPECT_TRUE(std::equal(image.begin(), image.end(), plain.begin()));

        auto at = [&image](std::size_t i) { return DecodeDeviceByte(image[i]); };
        const std::size_t last = image.size() - 1;
        if (f.addressing == demo::Addressing::Word)
        {
            EXPECT_EQ(at(32), f.typeCode);
            EXPECT_EQ(at(34), f.version);
            EXPECT_EQ(at(36), 10);
        }
        else
        {
            EXPECT_EQ(at(16), f.typeCode);
            EXPECT_EQ(at(18), f.version);
            EXPECT_EQ(at(20), 15);
            EXPECT_EQ(at(last - 1), f.version);
            EXPECT_EQ(at(last), 14);
        }
    }
}

} // namespace
} // namespace updater
