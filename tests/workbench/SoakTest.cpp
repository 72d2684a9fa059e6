// The soak's yardsticks: a clean run of every family keeps every promise, the checks catch a
// device that does not hold exactly its image, and a schedule replays from its seed.
#include "workbench/Soak.h"
#include "images/BuiltInImages.h"

#include <gtest/gtest.h>

namespace updater::bench
{
namespace
{

Schedule Clean(std::uint8_t type, std::uint8_t installed = 0x17, std::uint8_t hardware = 15)
{
    Schedule s;
    s.device.typeCode = type;
    s.device.installedVersion = installed;
    s.device.hardwareCode = hardware;
    return s;
}

TEST(Soak, ACleanRunOfEveryFamilyKeepsEveryPromise)
{
    BuiltInImages store;
    // Default, 105, 106, 107, 108, the expanders on both sides of 1.7, and one without firmware.
    const Schedule runs[] = {Clean(1, 0x17, 10), Clean(9, 0x17, 10), Clean(12), Clean(17), Clean(4),
                             Clean(32, 0x17),    Clean(32, 0x18),    Clean(48), Clean(33)};
    for (const auto& s : runs)
    {
        SCOPED_TRACE(Describe(s));
        const RunOutcome r = RunSchedule(s, store);
        EXPECT_EQ(r.violation, "");
        EXPECT_EQ(r.complete, s.device.typeCode != 33);
        EXPECT_EQ(r.messages.size(), s.device.typeCode == 33 ? 1u : 0u);
    }
}

TEST(Soak, CatchesAFlashCompleteOnADeviceThatDoesNotHoldItsImage)
{
    BuiltInImages store;
    struct Tamper
    {
        const char* what;
        std::uint8_t type, installed;
        std::size_t at;
    };
    const Tamper cases[] = {
        {"a written byte changed", 12, 0x17, 5000},
        {"a byte the family never writes changed", 12, 0x17, 100},
        {"a byte of the expander's low range changed", 32, 0x17, 300},
        {"type 105's own byte 50 not kept", 9, 0x17, 50},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RunOutcome r = RunSchedule(Clean(c.type, c.installed, c.type == 9 ? 10 : 15), store,
                                         [&c](sim::SimDevice& d) { d.memory.at(c.at) ^= 0x01; });
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(
            r.violation.rfind("false \"Flash Complete!\": device byte " + std::to_string(c.at), 0),
            0u)
            << r.violation;
    }
}

TEST(Soak, ASchedulesSeedReplaysIt)
{
    const Schedule a = MakeSchedule(0x1234), b = MakeSchedule(0x1234), c = MakeSchedule(0x1235);
    EXPECT_EQ(Describe(a), Describe(b));
    EXPECT_NE(Describe(a), Describe(c));
    BuiltInImages store;
    const RunOutcome ra = RunSchedule(a, store), rb = RunSchedule(b, store);
    EXPECT_EQ(ra.requests, rb.requests);
    EXPECT_EQ(ra.messages, rb.messages);
}

TEST(Soak, BadOptionsSayWhy)
{
    std::string error;
    EXPECT_FALSE(ParseSoakOptions({"--soak", "ten"}, error));
    EXPECT_EQ(error, "\"ten\" is not a number");
    EXPECT_FALSE(ParseSoakOptions({"--soak", "10", "--seed"}, error));
    EXPECT_EQ(error, "--seed needs a value");
    const auto o = ParseSoakOptions({"--soak", "10", "--seed", "0x2A"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->schedules, 10u);
    EXPECT_EQ(o->seed, 42u);
}

} // namespace
} // namespace updater::bench
