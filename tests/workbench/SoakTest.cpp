// The soak's yardsticks: a clean run of every family keeps every promise, the checks catch a
// device that does not hold exactly its image, and a schedule replays from its seed.
#include "workbench/Soak.h"
#include "images/BuiltInImages.h"

#include <gtest/gtest.h>

#include <sstream>

namespace updater::workbench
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

// The soak found this schedule on the program that took the identification read once: wire
// noise while "Find Device" read the identification flipped the same bit of a Type L
// transmitter module's type byte and of the checksum, and another type's firmware was written
// and read back as "Flash Complete!". The confirming read refuses it.
TEST(Soak, TheNoiseScheduleThatFoundCompensatingErrorsIsRefusedAtFindDevice)
{
    BuiltInImages store;
    const Schedule s = MakeSchedule(0x43cbda100b9c400bull);
    ASSERT_EQ(s.device.typeCode, 129);
    ASSERT_GT(s.faults.bitErrorRate, 0.0);
    const RunOutcome r = RunSchedule(s, store);
    EXPECT_EQ(r.violation, "");
    EXPECT_FALSE(r.identified);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Read Error: Error reading device!"});
}

// The schedule whose wire noise stored a lower-block write in the upper block, already read
// back (two bit errors cancelling in the checksum), and which then completed: the upper block's
// read-back once more at the end finds it.
TEST(Soak, TheNoiseScheduleThatFoundAStrayWriteFailsTheFlash)
{
    BuiltInImages store;
    const Schedule s = MakeSchedule(0x453cc9e34c4ea06cull);
    ASSERT_EQ(s.device.typeCode, 7);
    ASSERT_GT(s.faults.bitErrorRate, 0.0);
    const RunOutcome r = RunSchedule(s, store);
    EXPECT_EQ(r.violation, "");
    EXPECT_TRUE(r.identified);
    EXPECT_EQ(r.messages,
              std::vector<std::string>{"Write Failure!: Device write error!  Data is corrupted!"});
}

// Every robustness run is held to the promises like a soak run, counted in the last line and
// the exit status, and named by a seed that replays it.
TEST(Soak, RobustnessRunsAreCheckedAndReplayable)
{
    BuiltInImages store;
    SoakOptions o;
    o.schedules = 0;
    o.robustnessRuns = 1;
    o.threads = 1;
    o.tamper = [](sim::SimDevice& d) { d.memory.at(100) ^= 0x01; };
    std::ostringstream out;
    EXPECT_EQ(RunSoak(o, store, out), 1);
    const std::string text = out.str();
    EXPECT_EQ(text.find("\n0 violations"), std::string::npos) << text;
    EXPECT_NE(text.find("wire noise"), std::string::npos);
    const auto at = text.find("--soak-replay 0x");
    ASSERT_NE(at, std::string::npos) << text;
    const std::uint64_t seed = std::stoull(text.substr(at + 14, 18), nullptr, 16);
    EXPECT_GE(seed, 1ull << 63); // a robustness run's seed
    const Schedule again = MakeSchedule(seed);
    EXPECT_NE(text.find(Describe(again)), std::string::npos);
    EXPECT_FALSE(RunSchedule(again, store, o.tamper).violation.empty());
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
} // namespace updater::workbench
