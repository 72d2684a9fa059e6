// The headless bench: a run counts as expected only when the updater did what it must with the
// built-in data, and bad options end in a message.
#include "workbench/HeadlessRun.h"
#include "images/BuiltInImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace updater::workbench
{
namespace
{

sim::DeviceSetup SetupOf(std::uint8_t typeCode)
{
    return BenchSetupFor(*FindDeviceType(typeCode));
}

// A read of the last block of a default-family flash (type code 1); the last of them ends the
// upper block's read-back once more, after every write.
bool LastReadBack(const sim::Exchange& ex)
{
    return ex.command == "RM" && ex.address == 4092;
}

struct RunCaseRow
{
    const char* what;
    std::uint8_t typeCode;
    bool expectFlash;
    std::function<void(sim::SimBox&)> prepare;
    const char* resultStart;
    bool asExpected;
};

TEST(HeadlessRun, ARunIsExpectedOnlyWhenTheDeviceEndsUpHoldingTheImage)
{
    const RunCaseRow rows[] = {
        {"a flash that completes", 1, true, {}, "Flash Complete!", true},
        {"an expander flash, byte-addressed", 32, true, {}, "Flash Complete!", true},
        {"a device without firmware, refused as it must be",
         33,
         false,
         {},
         "Device not currently supported for upgrading!",
         true},
        {"a device that should have been refused but was flashed",
         12,
         false,
         {},
         "Flash Complete!",
         false},
        {"a device that does not answer", 1, true,
         [](sim::SimBox& box) {
             box.device =
                 std::make_unique<sim::SimDevice>(sim::DeviceSetup{.inProgrammingMode = false});
         },
         "No device detected!", false},
        {"a byte that changes after it was verified, unseen by the updater", 1, true,
         [](sim::SimBox& box)
         {
             box.device->faults.hook = [&box](sim::Exchange& ex)
             {
                 if (LastReadBack(ex)) box.device->memory[100] ^= 0x01;
             };
         },
         "Flash Complete! but byte 0x0064 differs from the image", false},
        {"a byte whose read-back is forgotten, as if it was never verified", 1, true,
         [](sim::SimBox& box)
         {
             box.device->faults.hook = [&box](sim::Exchange& ex)
             {
                 if (LastReadBack(ex)) box.device->readBack[8000] = 0;
             };
         },
         "Flash Complete! but byte 0x1F40 was never read back", false},
    };
    const BuiltInImages store;
    for (const auto& row : rows)
    {
        const CaseResult r = RunCase(BoxKind::SerialLink, SetupOf(row.typeCode), row.expectFlash,
                                     store, row.prepare);
        EXPECT_EQ(r.result.rfind(row.resultStart, 0), 0u) << row.what << ": " << r.result;
        EXPECT_EQ(r.asExpected, row.asExpected) << row.what;
    }
}

TEST(HeadlessRun, WireTimedFiguresGrowWithTheWork)
{
    const BuiltInImages store;
    const CaseResult refused = RunCase(BoxKind::DeviceProgrammer, SetupOf(33), false, store);
    const CaseResult flashed = RunCase(BoxKind::DeviceProgrammer, SetupOf(1), true, store);
    ASSERT_TRUE(refused.asExpected && flashed.asExpected);
    EXPECT_GT(flashed.exchanges, 100 * refused.exchanges);
    EXPECT_GT(flashed.wireBytes, 100 * refused.wireBytes);
    // Every byte costs ten bit times at 111111 baud: the link time is at least that.
    EXPECT_GE(flashed.linkUs, flashed.wireBytes * 10 * 1'000'000 / 111111);
}

struct OptionCase
{
    std::vector<std::string> args;
    const char* errorMentions; // nullptr: accepted
};

TEST(HeadlessRun, OptionsSelectABoxAndATypeOrSayWhatIsWrong)
{
    const OptionCase cases[] = {
        {{"--headless"}, nullptr},
        {{"--headless", "--box", "Serial", "--type", "0x11"}, nullptr},
        {{"--box", "telemetry", "--headless", "--type", "139"}, nullptr},
        {{"--headless", "--box"}, "--box needs a value"},
        {{"--headless", "--box", "usb"}, "unknown box \"usb\""},
        {{"--headless", "--type", "15"}, "\"15\" is not a type code"},
        {{"--headless", "--type", "300"}, "\"300\" is not a type code"},
        {{"--headless", "--type", "1x"}, "\"1x\" is not a type code"},
        {{"--headless", "--type", "0x"}, "\"0x\" is not a type code"},
        {{"--headless", "--type", "-1"}, "\"-1\" is not a type code"},
        {{"--headless", "--fast"}, "unknown option \"--fast\""},
    };
    for (const auto& c : cases)
    {
        std::string error;
        const auto options = ParseHeadlessOptions(c.args, error);
        if (!c.errorMentions)
        {
            EXPECT_TRUE(options.has_value()) << c.args.back() << ": " << error;
            continue;
        }
        EXPECT_FALSE(options.has_value()) << c.args.back();
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    }

    std::string error;
    const auto options = ParseHeadlessOptions({"--box", "serial", "--type", "0x11"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->box, BoxKind::SerialLink);
    EXPECT_EQ(options->typeCode, 17);
}

} // namespace
} // namespace updater::workbench
