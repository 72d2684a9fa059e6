// A write that two bit errors cancelling in its checksum (one of them in the address) made the
// device store elsewhere, and acknowledge. Where the intended place already held the right bytes
// (the same firmware flashed again, or a resend after a write that was stored but whose
// acknowledge was lost), the range's own read-back passes; wherever the frame landed, the flash
// must not complete.
#include "devices/DeviceTypeTable.h"
#include "fixture/SimulatedUpdater.h"
#include "images/FirmwareImage.h"
#include "sim/ExpectedMemory.h"

#include <gtest/gtest.h>

namespace updater
{
namespace
{

using sim::Exchange;
using workbench::SimulatedUpdater;

std::vector<std::uint8_t> BuiltInImage(const SimulatedUpdater& b)
{
    std::vector<std::uint8_t> resource, image;
    std::int16_t abort = 0;
    abort = UnscrambleImage(b.store, b.f.DeviceType, b.f.ImageWords, resource, image) ? 0 : -1;
    EXPECT_EQ(abort, 0);
    return image;
}

struct Message
{
    const char* title;
    const char* text;
};
const Message kWriteError{"Write Failure!", "Device write error!  Data is corrupted!"};
const Message kVerifyError{"Read Failure!", "Device verify error!  Data is corrupted!"};

struct StrayCase
{
    const char* what;
    std::uint8_t type, version;
    int sentTo, storedAt; // storedAt = sentTo with one or two address bits flipped
    bool reflash;         // the device already holds the image where the sequence writes
    Message message;
};

class StrayWrite : public ::testing::TestWithParam<StrayCase>
{
};

TEST_P(StrayWrite, NeverEndsFlashComplete)
{
    const StrayCase& c = GetParam();
    const auto setup = sim::DeviceOfType(c.type, c.version);
    SimulatedUpdater b(BoxKind::DeviceProgrammer, setup);
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    ASSERT_EQ(b.f.AbortFlag, Abort::None);
    auto& memory = b.Device().memory;
    if (c.reflash)
    {
        const auto image = BuiltInImage(b);
        // Everything this family writes already holds the image (the same firmware again).
        const auto row = *FindDeviceType(c.type);
        memory = sim::MemoryAfterUpdate(row, c.version, memory, image);
    }
    const auto before = memory;
    int seen = 0;
    b.Device().faults.hook = [&](Exchange& ex)
    {
        if (ex.command != "WM" || ex.address != c.sentTo) return;
        ++seen;
        if (!c.reflash && seen == 1)
        {
            // Stored where it belongs, but the acknowledge is lost on the line: the frame goes
            // out again.
            const std::size_t n = ex.request.size() - 5, at = b.Device().ByteIndex(c.sentTo);
            for (std::size_t i = 0; i < n; ++i) memory[at + i] = ex.request[4 + i];
            ex.reply.clear();
            ex.store = false;
        }
        else if ((c.reflash && seen == 1) || (!c.reflash && seen == 2))
            ex.address = c.storedAt; // the checksum passed: stored elsewhere, acknowledged
    };
    b.form.Press(1);
    const auto want = sim::ExpectedMemory(b.store, setup, before);
    ASSERT_TRUE(want.has_value());
    const bool holdsImage = memory == *want;
    EXPECT_FALSE(holdsImage) << "the stray write did not reach the device";
    EXPECT_NE(b.ui.statusText, "Flash Complete!")
        << "\"Flash Complete!\" with a frame meant for address " << c.sentTo
        << " stored at address " << c.storedAt;
    ASSERT_EQ(b.ui.messages.size(), 1u);
    EXPECT_EQ(b.ui.messages[0].title, c.message.title);
    EXPECT_EQ(b.ui.messages[0].text, c.message.text);
}

INSTANTIATE_TEST_SUITE_P(
    Families, StrayWrite,
    ::testing::Values(
        // Into memory read back before, by the ranges read back once more at the end.
        StrayCase{"DefaultLowerIntoUpper", 1, 0x17, 1024, 3072, false, kWriteError},
        StrayCase{"DefaultLowerIntoUpperReflash", 1, 0x17, 1024, 3072, true, kWriteError},
        StrayCase{"Type105LastRangeIntoFirst", 9, 0x17, 2048, 3072, false, kWriteError},
        StrayCase{"Type105LastRangeIntoSecond", 9, 0x17, 2304, 256, true, kWriteError},
        StrayCase{"ExpanderLowIntoMainReflash", 32, 0x17, 256, 8448, true, kVerifyError},
        // Into memory the family never writes, read before the first write and after the last.
        // 106: 3072 = 0x0C00, bit 11 -> 0x0400.
        StrayCase{"SingleRangeReflash", 12, 0x17, 3072, 1024, true, kWriteError},
        StrayCase{"SingleRangeRetryAfterLostAck", 12, 0x17, 3072, 1024, false, kWriteError},
        // 107: 4096 = 0x1000, bit 12 -> 0.
        StrayCase{"SingleRange16KReflash", 17, 0x17, 4096, 0, true, kWriteError},
        // 400: 2048 = 0x0800, bit 11 -> 0.
        StrayCase{"Expander400Reflash", 48, 0x17, 2048, 0, true, kWriteError},
        StrayCase{"Expander400RetryAfterLostAck", 48, 0x17, 2048, 0, false, kWriteError},
        // 300 at 1.8: no low range; 2304 = 0x0900, bit 11 -> 0x0100.
        StrayCase{"ExpanderNewReflash", 32, 0x18, 2304, 256, true, kWriteError},
        // 300 at 1.7, low range: 256 = 0x0100, bit 8 -> 0.
        StrayCase{"ExpanderLowRangeReflash", 32, 0x17, 256, 0, true, kWriteError},
        StrayCase{"ExpanderLowRangeRetryAfterLostAck", 32, 0x17, 256, 0, false, kWriteError},
        // 105: into the device's own words 0 to 15, never written.
        StrayCase{"Type105IntoOwnWords", 9, 0x17, 2052, 4, false, kWriteError},
        // 105: a loader block (word 2584 = 0x0A18) into word 24 (0x0018), before the kept words
        // are read after the loader: they must still be what they were before it.
        StrayCase{"Type105LoaderIntoKeptWords", 9, 0x17, 2584, 24, false, kWriteError}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace updater
