// The device type table, the category label, and the coded bytes.
#include "devices/DeviceCoding.h"
#include "devices/DeviceTypeTable.h"

#include <gtest/gtest.h>

namespace updater
{
namespace
{

struct TypeByteCase
{
    int typeByte;
    const char* name; // nullptr: no row
    int deviceType, pictureId, imageWords;
    bool topRead;
    const char* label;
};

TEST(DeviceTypeTable, TypeBytesFindTheirRowsAndLabels)
{
    const TypeByteCase cases[] = {
        {0, "6 channel KA receiver", 102, 101, 4096, false, "Receiver: v"},
        {64, "6 channel KA receiver", 102, 101, 4096, false, "Receiver: v"},
        {9, "6 channel Orix-A receiver", 105, 100, 4096, false, "Receiver: v"},
        {12, "6 channel Orix-AS receiver", 106, 100, 4096, true, "Receiver: v"},
        {16, "Ruvizivud ovorezir IV", 104, 105, 4096, false, "Satellite Receiver: v"},
        {80, "Ruvizivud ovorezir IV", 104, 105, 4096, false, "Receiver: v"},
        {17, "ZV3", 107, 100, 8192, true, "Receiver: v"},
        {3, "6 channel Orix-AX receiver", 108, 100, 4096, true, "Receiver: v"},
        {32, "EA Expander", 300, 300, 8192, true, "Expander: v"},
        {96, "EA Expander", 300, 300, 8192, true, "Receiver: v"},
        {33, "EB Expander", 301, 301, 8192, true, "Expander: v"},
        {98, "EC Expander", 302, 302, 8192, true, "Receiver: v"},
        {48, "EA-N Expander", 400, 400, 8192, true, "Expander: v"},
        {112, "EA-N Expander", 400, 400, 8192, true, "Receiver: v"},
        {128, "Type K transmitter module", 200, 201, 4096, false, "Transmitter: v"},
        {192, "Type K transmitter module", 200, 201, 4096, false, "Transmitter: v"},
        {137, "Type U transmitter", 209, 210, 4096, false, "Transmitter: v"},
        {139, "Type V transmitter module", 212, 212, 4096, false, "Transmitter: v"},
        {15, nullptr, 0, 0, 0, false, "Receiver: v"},
        {138, nullptr, 0, 0, 0, false, "Transmitter: v"},
        {176, nullptr, 0, 0, 0, false, "Transmitter: v"},
        {255, nullptr, 0, 0, 0, false, "Transmitter: v"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typeByte);
        const auto row = FindDeviceType(static_cast<std::uint8_t>(c.typeByte));
        EXPECT_STREQ(CategoryLabel(static_cast<std::uint8_t>(c.typeByte)), c.label);
        if (!c.name)
        {
            EXPECT_FALSE(row.has_value());
            continue;
        }
        ASSERT_TRUE(row.has_value());
        EXPECT_STREQ(row->displayName, c.name);
        EXPECT_EQ(row->deviceType, c.deviceType);
        EXPECT_EQ(row->pictureId, c.pictureId);
        EXPECT_EQ(row->imageWords, c.imageWords);
        EXPECT_EQ(row->topRead, c.topRead);
    }
}

TEST(DeviceTypeTable, HasThirtyTwoRowsWithTheLengthAndTopReadRules)
{
    ASSERT_EQ(DeviceTypeRows().size(), 32u);
    for (const auto& row : DeviceTypeRows())
    {
        const int t = row.deviceType;
        const bool long_ = t == 107 || t == 300 || t == 301 || t == 302 || t == 400;
        EXPECT_EQ(row.imageWords, long_ ? 8192 : 4096) << row.displayName;
        const int k = row.key;
        const bool top =
            k == 3 || k == 4 || (k >= 12 && k <= 14) || k == 17 || (k >= 32 && k <= 34) || k == 48;
        EXPECT_EQ(row.topRead, top) << row.displayName;
    }
}

TEST(DeviceCoding, DecodeMatchesHandComputedValuesAndEncodeInvertsIt)
{
    // b XOR 0x5C, rotated right by one, XOR 0x2B.
    EXPECT_EQ(DecodeDeviceByte(0x5C), 0x2B);        // x = 0
    EXPECT_EQ(DecodeDeviceByte(0x5F), 0x81 ^ 0x2B); // x = 0x03 rotates to 0x81
    EXPECT_EQ(DecodeDeviceByte(0xA3), 0xFF ^ 0x2B); // x = 0xFF
    EXPECT_EQ(DecodeDeviceByte(0x5E), 0x01 ^ 0x2B); // x = 0x02
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(DecodeDeviceByte(EncodeDeviceByte(static_cast<std::uint8_t>(v))), v);
}

TEST(DeviceCoding, FormatVersion)
{
    const std::pair<int, const char*> cases[] = {{15, "?.?"},  {16, "1.0"},  {26, "1.10"},
                                                 {35, "2.3"},  {42, "2.10"}, {153, "9.9"},
                                                 {154, "?.?"}, {0, "?.?"},   {255, "?.?"}};
    for (auto [v, text] : cases) EXPECT_EQ(FormatVersion(v), text) << v;
}

} // namespace
} // namespace updater
