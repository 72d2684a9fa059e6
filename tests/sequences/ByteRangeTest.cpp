// Byte-range write and verify: frames, progress, and the -1/-2 rule.
#include "sequences/ByteRange.h"
#include "fixture/SimulatedUpdater.h"

#include <gtest/gtest.h>

#include <functional>

namespace updater
{
namespace
{

using sim::Exchange;
using workbench::SimulatedUpdater;

class ByteRangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim::DeviceSetup d;
        d.typeCode = 12; // a byte-addressed loader
        b.box.device = std::make_unique<sim::SimDevice>(d);
        ASSERT_TRUE(b.Start());
        b.f.ImageWords = 4096;
        b.f.ImageData.resize(8192);
        for (std::size_t i = 0; i < 8192; ++i)
            b.f.ImageData[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    }
    void Write(std::int16_t start, std::int16_t end)
    {
        b.f.WriteFrameSize = 64, b.f.BlockStart = start, b.f.BlockEnd = end;
        WriteByteRange(b.f);
    }
    void Verify(std::int16_t start, std::int16_t end)
    {
        b.f.VerifyFrameSize = 16, b.f.BlockStart = start, b.f.BlockEnd = end;
        VerifyByteRange(b.f);
    }
    SimulatedUpdater b;
};

TEST_F(ByteRangeTest, FramesAndProgressFollowTheAddress)
{
    Write(3072, 8128);
    EXPECT_EQ(b.f.AbortFlag, Abort::None);
    ASSERT_EQ(b.box.Frames().size(), 80u);
    EXPECT_EQ(b.box.Frames().front().size(), 69u);
    EXPECT_EQ(b.ui.progressValues.front(), 0);
    EXPECT_EQ(b.ui.progressValues.back(), 5056);
    b.ui.progressValues.clear();
    Verify(3072, 8176);
    EXPECT_EQ(b.f.AbortFlag, Abort::None);
    EXPECT_EQ(b.box.Frames().size(), 400u);
    EXPECT_EQ(b.ui.progressValues.front(), 5120);
    EXPECT_EQ(b.ui.progressValues.back(), 10224);
    for (std::size_t i = 3072; i < 8192; ++i) ASSERT_EQ(b.Device().memory[i], b.f.ImageData[i]);
}

TEST_F(ByteRangeTest, AnEmptyRangeSendsNothingAndSucceeds)
{
    b.f.AbortFlag = Abort::Failed;
    Write(100, 99);
    EXPECT_EQ(b.f.AbortFlag, Abort::None);
    EXPECT_TRUE(b.box.Frames().empty());
}

// 49 failed attempts pass; the kind of the 50th decides the result.
TEST_F(ByteRangeTest, TheAttemptThatSpendsTheBudgetDecidesBetweenRefusalAndLinkFailure)
{
    struct Case
    {
        const char* name;
        bool verify;
        std::function<void(Exchange&)> other, last;
        int expected;
    };
    const auto refuse = [](Exchange& ex) { ex.reply[2] = 0, ex.store = false; };
    const auto lose = [](Exchange& ex) { ex.reply.clear(); };
    const auto wrongByte = [](Exchange& ex) { ex.reply[5] ^= 1; };
    const auto wrongSum = [](Exchange& ex) { ex.reply[18] ^= 1; };
    const auto letters = [](Exchange& ex) { ex.reply[1] = 'N'; };
    const Case cases[] = {
        {"write refused last", false, lose, refuse, -1},
        {"write lost last", false, refuse, lose, -2},
        {"verify wrong byte last", true, lose, wrongByte, -1},
        {"verify wrong checksum last", true, letters, wrongSum, -1},
        {"verify letters last", true, wrongByte, letters, -2},
        {"verify lost last", true, wrongSum, lose, -2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int total : {49, 50})
        {
            b.box.log.clear();
            int n = 0;
            const std::string command = c.verify ? "RM" : "WM";
            b.Device().faults.hook = [&](Exchange& ex)
            {
                if (ex.command != command || n >= total) return;
                ++n == 50 ? c.last(ex) : c.other(ex);
            };
            if (c.verify)
                Verify(3072, 4000);
            else
                Write(3072, 4000);
            EXPECT_EQ(static_cast<int>(b.f.AbortFlag), total == 49 ? 0 : c.expected) << total;
        }
    }
}

TEST_F(ByteRangeTest, ARetrySendsTheSameBytesAndTheLastReplyByteIsNotExamined)
{
    int once = 1;
    b.Device().faults.hook = [&](Exchange& ex)
    {
        if (ex.command == "WM" && once-- > 0) ex.reply.clear();
        if (ex.command == "RM") ex.reply.back() = 0xEE;
    };
    Write(3072, 3136);
    const auto frames = b.box.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], frames[1]);
    Verify(3072, 3184);
    EXPECT_EQ(b.f.AbortFlag, Abort::None);
}

} // namespace
} // namespace updater
