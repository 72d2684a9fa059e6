// The support log on the simulated bench: the start-up, the identification and the end of a
// flash, and every failed attempt of a range with its frame, address, cause and the attempts
// left; the stream sink's time prefix.
#include "fixture/SimulatedUpdater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>

namespace updater
{
namespace
{

using sim::Exchange;
using ::testing::ElementsAre;
using workbench::SimulatedUpdater;

// The text with every digit replaced by '9': time and counts compared by their form, the same
// way on every platform (GoogleTest's regular expressions differ between Linux and Windows).
std::string Shape(std::string text)
{
    // Each ASCII digit becomes '9' and every other character stays, so "09:05:03.007" becomes
    // "99:99:99.999" and "0.37 s" becomes "9.99 s"; the lengths of the numbers still count.
    for (char& c : text)
        if (c >= '0' && c <= '9') c = '9';
    return text;
}

// A sink that keeps every line in the order it was written, so a test can compare lines by their
// index: lines[0] is the first line the link logged.
struct RecordingLog : SupportLog
{
    std::vector<std::string> lines;
    void Line(std::string_view text) override { lines.emplace_back(text); }
};

// The values the identification line is checked against: installed 0x21 appears as "v2.1",
// hardware as "10" and the RF pair as "32.24".
sim::DeviceSetup SetupFor(std::uint8_t type)
{
    sim::DeviceSetup d;
    d.typeCode = type;
    d.installedVersion = 0x21;
    d.hardwareCode = 10;
    d.rfMajor = 32;
    d.rfMinor = 24;
    return d;
}

// A Serial Link bench whose link writes to the recording log. The log is a member, so it is built
// before the constructor body hands it to the link.
struct LoggedBench : SimulatedUpdater
{
    explicit LoggedBench(std::uint8_t type) : SimulatedUpdater(BoxKind::SerialLink, SetupFor(type))
    {
        link.SetLog(log);
    }
    RecordingLog log;
};

TEST(SupportLog, StartIdentificationAndTheEndOfACleanFlash)
{
    LoggedBench b(1);
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    ASSERT_EQ(b.f.AbortFlag, Abort::None);
    const std::string upgrade = b.ui.statusText; // "Receiver: v2.1  -  Upgrading to: v..."
    const std::size_t framesBefore = b.box.Frames().size();
    b.form.Press(1);
    ASSERT_EQ(b.ui.statusText, "Flash Complete!");
    const std::size_t frames = b.box.Frames().size() - framesBefore;

    // A clean flash logs no attempt lines, so there are exactly three lines: start, identification
    // and flash end.
    ASSERT_EQ(b.log.lines.size(), 3u);
    EXPECT_EQ(b.log.lines[0], "start: Updater v5.8, driver simulated box, box Talvora Serial Link");
    // The image version is the text after the last 'v' in the upgrade status, the "Upgrading to"
    // version.
    const std::string image = upgrade.substr(upgrade.rfind('v') + 1);
    EXPECT_EQ(b.log.lines[1],
              "identified: type 1 (8 channel KB receiver), installed v2.1, image v" + image +
                  ", hardware 10, RF 32.24");
    // The exchange count in the end line must equal the frames the box carried during Press(1)
    // alone; framesBefore removes the start-up and identification frames.
    EXPECT_TRUE(b.log.lines[2].starts_with("flash end: Flash Complete!, " + std::to_string(frames) +
                                           " exchanges, "))
        << b.log.lines[2];
    // The work time, and the time spent waiting for the user apart (none here).
    EXPECT_TRUE(Shape(b.log.lines[2]).ends_with(".99 s at work, 9.99 s waiting for the user"))
        << b.log.lines[2];
    // The Shape check above fixes only the form; this one requires the waiting time to be exactly
    // zero, because this flash never waits for the user.
    EXPECT_TRUE(b.log.lines[2].ends_with(", 0.00 s waiting for the user")) << b.log.lines[2];
}

TEST(SupportLog, ARefusedIdentificationIsLoggedWithWhatWasRead)
{
    sim::DeviceSetup d = SetupFor(1);
    // With a refused RF pair the identification line still reports what was read, with "image
    // none" in place of a version.
    d.rfMajor = 31, d.rfMinor = 5; // an RF pair this updater does not work with
    SimulatedUpdater b(BoxKind::DeviceProgrammer, d);
    RecordingLog log;
    b.link.SetLog(log);
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    // The first line, the start line, is not checked here.
    EXPECT_THAT(log.lines, ElementsAre(::testing::_, "identified: type 1 (8 channel KB receiver), "
                                                     "installed v2.1, image none, hardware 10, "
                                                     "RF 31.5"));
}

// A change to the first `count` exchanges of this command at this address.
void Arm(SimulatedUpdater& b, const std::string& command, int address, int count,
         std::function<void(Exchange&)> change)
{
    // The counter is shared through the pointer, so every copy of the lambda the hook makes counts
    // the same matches. Because of the short-circuit, the counter rises only on exchanges whose
    // command and address both match.
    auto seen = std::make_shared<int>(0);
    b.Device().faults.hook = [=](Exchange& ex)
    {
        if (ex.command == command && ex.address == address && ++*seen <= count) change(ex);
    };
}

struct AttemptCase
{
    const char* name;
    std::uint8_t type;
    const char* command;
    int address;
    std::function<void(Exchange&)> change;
    const char* line; // the one attempt line the fault leaves
};

// Byte 2 of the reply is zeroed and the device does not store the frame; the link logs this as
// "not acknowledged".
const auto kRefuse = [](Exchange& ex) { ex.reply[2] = 0x00, ex.store = false; };

class FailedAttempt : public ::testing::TestWithParam<AttemptCase>
{
};

TEST_P(FailedAttempt, IsLoggedWithItsAddressCauseAndTheAttemptsLeft)
{
    const AttemptCase& c = GetParam();
    LoggedBench b(c.type);
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    ASSERT_EQ(b.f.AbortFlag, Abort::None);
    // The lines from start-up and identification are dropped, so only the lines of the flash
    // remain.
    b.log.lines.clear();
    Arm(b, c.command, c.address, 1, c.change);
    b.form.Press(1);
    // One armed fault costs one of the 50 attempts, so the range retries and the flash still
    // completes.
    EXPECT_EQ(b.ui.statusText, "Flash Complete!") << "one failed attempt is retried";
    ASSERT_EQ(b.log.lines.size(), 2u);
    // The address is logged in four hex digits: 100 is written "0x0064" and 3072 is written
    // "0x0C00".
    EXPECT_EQ(b.log.lines[0], c.line);
    EXPECT_THAT(b.log.lines[1], ::testing::StartsWith("flash end: Flash Complete!, "));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedAttempt,
    ::testing::Values(
        // Word-addressed blocks (type 1: the default family).
        AttemptCase{"BlockRefused", 1, "WM", 100, kRefuse,
                    "attempt failed: WM 0x0064 not acknowledged, 49 of 50 attempts left"},
        AttemptCase{
            "BlockNoReply", 1, "WM", 3072, [](Exchange& ex) { ex.reply.clear(); },
            "attempt failed: WM 0x0C00 no reply (Read got 0 of 3 bytes, then nothing within the "
            "time-out), 49 of 50 attempts left"},
        AttemptCase{
            "BlockShortAck", 1, "WM", 3076, [](Exchange& ex) { ex.reply.resize(1); },
            "attempt failed: WM 0x0C04 short reply (Read got 1 of 3 bytes, then nothing within the "
            "time-out), 49 of 50 attempts left"},
        AttemptCase{"BlockLetters", 1, "RM", 3080, [](Exchange& ex) { ex.reply[1] = 'X'; },
                    "attempt failed: RM 0x0C08 wrong letters, 49 of 50 attempts left"},
        AttemptCase{"BlockData", 1, "RM", 3084, [](Exchange& ex) { ex.reply[5] ^= 0x40; },
                    "attempt failed: RM 0x0C0C wrong data, 49 of 50 attempts left"},
        AttemptCase{"BlockChecksum", 1, "RM", 3088, [](Exchange& ex) { ex.reply[10] ^= 0x01; },
                    "attempt failed: RM 0x0C10 wrong checksum, 49 of 50 attempts left"},
        // Byte-addressed ranges (type 12: image 106 from byte 3072).
        AttemptCase{"RangeRefused", 12, "WM", 3136, kRefuse,
                    "attempt failed: WM 0x0C40 not acknowledged, 49 of 50 attempts left"},
        AttemptCase{"RangeShortRead", 12, "RM", 3088, [](Exchange& ex) { ex.reply.resize(9); },
                    "attempt failed: RM 0x0C10 short reply (Read got 9 of 20 bytes, then nothing "
                    "within the "
                    "time-out), 49 of 50 attempts left"},
        AttemptCase{"RangeLetters", 12, "RM", 3104, [](Exchange& ex) { ex.reply[0] = 'r'; },
                    "attempt failed: RM 0x0C20 wrong letters, 49 of 50 attempts left"},
        AttemptCase{"RangeData", 12, "RM", 3120, [](Exchange& ex) { ex.reply[3] ^= 0x01; },
                    "attempt failed: RM 0x0C30 wrong data, 49 of 50 attempts left"},
        AttemptCase{"RangeChecksum", 12, "RM", 3136, [](Exchange& ex) { ex.reply[18] ^= 0x01; },
                    "attempt failed: RM 0x0C40 wrong checksum, 49 of 50 attempts left"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure of the link itself is logged with the driver call that failed, its status and the
// bytes it moved: a read that took the whole reply and still reported an error is not a send
// that failed, and a write that took fewer bytes than the frame fails the send.
TEST(SupportLog, ALinkFailureNamesItsCallItsStatusAndItsBytes)
{
    struct LinkCase
    {
        const char* name;
        std::function<void(SimulatedUpdater&)> arm; // runs when the device takes WM 3072
        const char* line;
    };
    const LinkCase cases[] = {
        {"whole reply, FT_IO_ERROR",
         [](SimulatedUpdater& b) {
             // The queued statuses go to successive reads: the first, the echo of the frame,
             // succeeds, and the second, the 3-byte reply, reports the error after taking all its
             // bytes. The link logs this as a failed read, not a failed send.
             b.box.readStatuses = {FT_OK, FT_IO_ERROR};
         },
         "attempt failed: WM 0x0C00 read failed (Read returned FT_IO_ERROR (4) with 3 of 3 bytes), "
         "49 of 50 attempts left"},
        {"whole reply, FT_OTHER_ERROR",
         [](SimulatedUpdater& b) {
             b.box.readStatuses = {FT_OK, FT_OTHER_ERROR};
         },
         "attempt failed: WM 0x0C00 read failed (Read returned FT_OTHER_ERROR (18) with 3 of 3 "
         "bytes), 49 of 50 attempts left"},
        {"echo read failing", [](SimulatedUpdater& b) { b.box.readStatuses = {FT_OTHER_ERROR}; },
         "attempt failed: WM 0x0C00 send failed (echo Read returned FT_OTHER_ERROR (18) with 69 of "
         "69 bytes), 49 of 50 attempts left"},
        {"the next write takes nothing", [](SimulatedUpdater& b) { b.box.writeCounts = {0}; },
         "attempt failed: WM 0x0C40 send failed (Write took 0 of 69 bytes), 49 of 50 attempts "
         "left"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggedBench b(12);
        ASSERT_TRUE(b.Start());
        b.form.Press(0);
        ASSERT_EQ(b.f.AbortFlag, Abort::None);
        b.log.lines.clear();
        // Arm makes the case's change fire only on the first WM at 3072. b and c are captured by
        // reference, and both outlive Press(1).
        Arm(b, "WM", 3072, 1, [&b, &c](Exchange&) { c.arm(b); });
        b.form.Press(1);
        EXPECT_EQ(b.ui.statusText, "Flash Complete!");
        ASSERT_EQ(b.log.lines.size(), 2u);
        EXPECT_EQ(b.log.lines[0], c.line);
    }
}

TEST(SupportLog, AFailedFlashLeavesEveryAttemptAndItsEnd)
{
    LoggedBench b(12);
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    b.log.lines.clear();
    // Refusing all 50 attempts at 3200 (0x0C80) uses up the range. The test expects 50 attempt
    // lines, counting from 49 down to 0 attempts left, and then the end line, 51 lines in all.
    Arm(b, "WM", 3200, 50, kRefuse);
    b.form.Press(1);
    ASSERT_EQ(b.ui.messages.size(), 1u);
    EXPECT_EQ(b.ui.messages[0].title, "Write Failure!");
    ASSERT_EQ(b.log.lines.size(), 51u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(b.log.lines[i], "attempt failed: WM 0x0C80 not acknowledged, " +
                                      std::to_string(49 - i) + " of 50 attempts left");
    EXPECT_TRUE(Shape(b.log.lines[50]).starts_with("flash end: failed, 999 exchanges, "))
        << b.log.lines[50];
    EXPECT_TRUE(Shape(b.log.lines[50]).ends_with(", 9.99 s at work, 9.99 s waiting for the user"))
        << b.log.lines[50];
}

TEST(SupportLog, AnUnpluggedBoxIsSaidOnceWithTheDriversStatus)
{
    LoggedBench b(12);
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    b.log.lines.clear();
    // The box disappears 300 exchanges into the flash. The expected log is one "box lost" line in
    // place of an attempt line for every remaining try, followed by the end line.
    b.box.unplugAfterExchanges = static_cast<int>(b.Device().ExchangeCount()) + 300;
    b.form.Press(1);
    ASSERT_EQ(b.ui.messages.size(), 1u);
    ASSERT_EQ(b.log.lines.size(), 2u) << b.log.lines[0];
    EXPECT_THAT(b.log.lines[0],
                ::testing::AllOf(::testing::StartsWith("box lost: "),
                                 ::testing::EndsWith(": Write returned FT_IO_ERROR (4, I/O error); "
                                                     "the interface box is gone (unplugged?), the "
                                                     "49 attempts left are not logged")));
    // Positions 13 and 14 lie past the 10-character "box lost: " prefix and three more characters;
    // the test requires the address to start there.
    EXPECT_EQ(b.log.lines[0].substr(13, 2), "0x") << "the frame's address in hex";
    EXPECT_TRUE(b.log.lines[1].starts_with("flash end: failed, ")) << b.log.lines[1];
}

TEST(SupportLog, TheStreamSinkPrefixesTheTimeOfDay)
{
    std::tm moment{};
    moment.tm_year = 126, moment.tm_mon = 11, moment.tm_mday = 12;
    // With tm_isdst at -1, mktime works out daylight saving itself, so the local time is 09:05:03.
    // The extra 7 ms must appear zero-padded as ".007".
    moment.tm_hour = 9, moment.tm_min = 5, moment.tm_sec = 3, moment.tm_isdst = -1;
    const auto t =
        std::chrono::system_clock::from_time_t(std::mktime(&moment)) + std::chrono::milliseconds(7);
    EXPECT_EQ(StreamSupportLog::TimeOfDay(t), "09:05:03.007");

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    StreamSupportLog log(file);
    LogLine(log, "attempt failed: %s %d", "WM", 4092);
    // The null sink writes nowhere, so the file holds only the one line from the stream sink.
    LogLine(NullSupportLog(), "never %s", "formatted");
    // Writing left the file position at the end; the read has to start at the beginning.
    std::rewind(file);
    char text[128] = {};
    // At most 127 bytes are read, which keeps the last byte of the zeroed buffer as a terminator.
    const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    // Shape hides the actual clock time; the next check keeps the real digits of the message,
    // "4092", which Shape would also have turned into 9s.
    EXPECT_EQ(Shape(std::string(text, n)), "99:99:99.999 attempt failed: WM 9999\n");
    EXPECT_TRUE(std::string(text, n).ends_with(" attempt failed: WM 4092\n"));
    EXPECT_FALSE(NullSupportLog().On());
}

} // namespace
} // namespace updater
