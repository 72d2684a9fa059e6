// The sinks that pass lines on: the tee (standard error and the file), and the one that keeps an
// action's lines for the details of its message.
#include "link/SupportLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace updater
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct RecordingLog : SupportLog
{
    bool on = true;
    std::vector<std::string> lines;
    bool On() const override { return on; }
    void Line(std::string_view text) override { lines.emplace_back(text); }
};

// The kept text's lines, each line's time of day ("19:42:07.125 ") checked by its form and
// taken off.
std::vector<std::string> Kept(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        std::string time = line.substr(0, 13);
        for (char& c : time)
            if (c >= '0' && c <= '9') c = '9';
        lines.push_back(time == "99:99:99.999 " ? line.substr(13) : "untimed: " + line);
    }
    EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
    return lines;
}

TEST(RecentSupportLog, ForwardsEveryLineAndKeepsThoseSinceTheMark)
{
    RecordingLog next;
    RecentSupportLog recent;
    recent.ForwardTo(next);
    LogLine(recent, "start: %s", "Updater v5.8");
    recent.Mark();
    LogLine(recent, "button: %s", "Flash Device");
    LogLine(recent, "attempt failed: WM 0x%04X not acknowledged", 0x0C80);
    EXPECT_THAT(next.lines, ElementsAre("start: Updater v5.8", "button: Flash Device",
                                        "attempt failed: WM 0x0C80 not acknowledged"));
    EXPECT_THAT(Kept(recent.Text()),
                ElementsAre("button: Flash Device", "attempt failed: WM 0x0C80 not acknowledged"));
    recent.Mark();
    EXPECT_EQ(recent.Text(), "");

    // Lines are kept whether or not the sink behind keeps any.
    next.on = false;
    LogLine(recent, "button: %s", "Find Device");
    EXPECT_TRUE(recent.On());
    EXPECT_EQ(next.lines.size(), 3u);
    EXPECT_THAT(Kept(recent.Text()), ElementsAre("button: Find Device"));
    RecentSupportLog alone; // forwarding to the sink that keeps nothing
    LogLine(alone, "button: %s", "Ok!");
    EXPECT_THAT(Kept(alone.Text()), ElementsAre("button: Ok!"));
}

// With room for four lines: the first since the mark and the three newest, the ones between
// counted.
TEST(RecentSupportLog, KeepsTheFirstLineAndTheNewestAndCountsTheRest)
{
    const struct
    {
        int lines;
        std::vector<std::string> kept;
    } cases[] = {
        {4, {"line 1", "line 2", "line 3", "line 4"}},
        {5, {"line 1", "untimed: (1 line left out)", "line 3", "line 4", "line 5"}},
        {250, {"line 1", "untimed: (246 lines left out)", "line 248", "line 249", "line 250"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        RecentSupportLog recent(4);
        LogLine(recent, "before the mark");
        recent.Mark();
        for (int i = 1; i <= c.lines; ++i) LogLine(recent, "line %d", i);
        EXPECT_THAT(Kept(recent.Text()), ElementsAreArray(c.kept));
    }
}

TEST(TeeSupportLog, HandsEachLineToEachSinkThatKeepsLines)
{
    RecordingLog first, second;
    TeeSupportLog tee(first, second);
    LogLine(tee, "start: %d", 1);
    second.on = false;
    EXPECT_TRUE(tee.On());
    LogLine(tee, "start: %d", 2);
    first.on = false;
    EXPECT_FALSE(tee.On());
    LogLine(tee, "start: %d", 3);
    EXPECT_THAT(first.lines, ElementsAre("start: 1", "start: 2"));
    EXPECT_THAT(second.lines, ElementsAre("start: 1"));
}

} // namespace
} // namespace updater
