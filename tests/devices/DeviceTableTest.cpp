// The device type table, the category label, and the coded bytes.
#include "devices/DeviceCoding.h"
#include "devices/DeviceTypeTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace updater
{
namespace
{

// A null name means FindDeviceType must find no row for that byte, and only the category label is
// then checked.
struct TypeByteCase
{
    int typeByte;
    const char* name; // nullptr: no row
    int deviceType, pictureId, imageWords;
    bool topRead;
    const char* label;
};

// Some bytes share a row but not a label: 16 and 80 both find "Ruvizivud ovorezir IV", yet 16 is
// labelled "Satellite Receiver: v" and 80 "Receiver: v"; 32 and 96 split the same way. Bytes with
// no row (15, 138, 176, 255) still get a label.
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
        // The label is checked before the no-row branch so that bytes without a row are still held
        // to their label.
        EXPECT_STREQ(CategoryLabel(static_cast<std::uint8_t>(c.typeByte)), c.label);
        if (!c.name)
        {
            EXPECT_FALSE(row.has_value());
            continue;
        }
        // ASSERT returns from the whole test, so one missing row skips the remaining cases as
        // well; it keeps row-> from reaching an empty optional.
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
    // The loop below checks the rules on every row, including rows that no type byte above
    // reaches.
    ASSERT_EQ(DeviceTypeRows().size(), 32u);
    for (const auto& row : DeviceTypeRows())
    {
        const int t = row.deviceType;
        // Only device types 107, 300, 301, 302 and 400 have 8192-word images; every other row must
        // have 4096.
        const bool long_ = t == 107 || t == 300 || t == 301 || t == 302 || t == 400;
        EXPECT_EQ(row.imageWords, long_ ? 8192 : 4096) << row.displayName;
        const int k = row.key;
        // Top reading is keyed on row.key, not deviceType; only keys 3, 4, 12 to 14, 17, 32 to 34
        // and 48 read from the top.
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
    // Decoding every encoded byte back to itself shows that the coding loses no value across all
    // 256 bytes.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(DecodeDeviceByte(EncodeDeviceByte(static_cast<std::uint8_t>(v))), v);
}

TEST(DeviceCoding, FormatVersion)
{
    // In these cases the high nibble reads as the major number and the low nibble as the minor:
    // 0x1A gives "1.10" and 0x23 gives "2.3". 15 and 154 (0x9A) fall just outside the accepted
    // span and print "?.?".
    const std::pair<int, const char*> cases[] = {{15, "?.?"},  {16, "1.0"},  {26, "1.10"},
                                                 {35, "2.3"},  {42, "2.10"}, {153, "9.9"},
                                                 {154, "?.?"}, {0, "?.?"},   {255, "?.?"}};
    for (auto [v, text] : cases) EXPECT_EQ(FormatVersion(v), text) << v;
}

// What a flash of each family writes, reads back again, keeps of the device's own bytes and
// shows on the bar, and the soak's bound, in numbers worked out from the families' sequences:
// word ranges for the default family and 105, byte ranges for the others.
TEST(FlashPlan, EachFamilysRangesKeptBytesAndFiguresAreItsOwn)
{
    using R = std::vector<AddressRange>;
    // Ranges are inclusive at both ends. ownBelow is one past the end of the last kept range, or 0
    // when nothing is kept; for byte 9, kept {48, 63} gives 64.
    struct PlanCase
    {
        int typeByte;
        int installedVersion;
        R writes, reverified, kept;
        int ownBelow, progressMaximum, longestRunExchanges, rangePasses;
    };
    // For byte 12, the write 3072..8191 covers 5120 units, and progressMaximum is twice that,
    // 10240. Byte 17 follows the same rule: 13312 units give 26624.
    const PlanCase cases[] = {
        {1, 0x21, {{3072, 4095}, {0, 3071}}, {{3072, 4095}}, {}, 0, 2468, 2474, 7},
        {9,
         0x21,
         {{3072, 4095}, {16, 2047}, {2048, 3071}},
         {{3072, 4095}, {0, 2047}},
         {{0, 32}, {48, 63}},
         64,
         3048,
         3075,
         12},
        {12, 0x21, {{3072, 8191}}, {}, {{0, 3071}}, 3072, 10240, 976, 5},
        {3, 0x21, {{3072, 8191}}, {}, {{0, 3071}}, 3072, 10240, 976, 5},
        {17, 0x21, {{3072, 16383}}, {}, {{0, 3071}}, 3072, 26624, 1616, 5},
        {32, 0x17, {{2048, 16383}, {256, 2047}}, {{2048, 16383}}, {{0, 255}}, 256, 28672, 2206, 8},
        {33, 0x18, {{2048, 16383}}, {}, {{0, 2047}}, 2048, 28672, 2206, 8},
        {48, 0x10, {{2048, 16383}}, {}, {{0, 2047}}, 2048, 28672, 2206, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typeByte);
        const auto row = FindDeviceType(static_cast<std::uint8_t>(c.typeByte));
        ASSERT_TRUE(row.has_value());
        // The plan depends on the installed version as well as the row, so each case fixes both.
        const FlashPlan plan = PlanFor(*row, static_cast<std::uint8_t>(c.installedVersion));
        EXPECT_EQ(plan.writes, c.writes);
        EXPECT_EQ(plan.reverified, c.reverified);
        EXPECT_EQ(plan.kept, c.kept);
        EXPECT_EQ(plan.ownBelow, c.ownBelow);
        EXPECT_EQ(plan.progressMaximum, c.progressMaximum);
        EXPECT_EQ(plan.longestRunExchanges, c.longestRunExchanges);
        EXPECT_EQ(plan.rangePasses, c.rangePasses);
    }
}

} // namespace
} // namespace updater
