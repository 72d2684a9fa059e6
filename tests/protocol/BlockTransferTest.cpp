// Block write and verify: ranges, retries, the shared budget and progress.
#include "protocol/BlockTransfer.h"
#include "fixture/SimulatedUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace updater
{
namespace
{

using sim::Exchange;
using workbench::SimulatedUpdater;

class BlockTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(b.Start());
        b.f.ImageData.resize(8192);
        for (std::size_t i = 0; i < 8192; ++i) b.f.ImageData[i] = static_cast<std::uint8_t>(i * 7);
    }
    void Range(std::int16_t start, std::int16_t end, std::int16_t offset)
    {
        b.f.BlockStart = start, b.f.BlockEnd = end, b.f.BlockOffset = offset;
    }
    SimulatedUpdater b;
};

TEST_F(BlockTransferTest, RangesCoverEveryBlockStartingUpToTheEnd)
{
    const std::tuple<int, int, int> cases[] = {{32, 356, 82}, {32, 357, 82}, {32, 359, 82},
                                               {32, 360, 83}, {0, 0, 1},     {100, 99, 0}};
    for (auto [start, end, blocks] : cases)
    {
        SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));
        b.box.log.clear();
        b.f.ProgressCount = 5;
        b.f.AbortFlag = Abort::None;
        Range(static_cast<std::int16_t>(start), static_cast<std::int16_t>(end), 64);
        WriteBlocks(b.f);
        EXPECT_EQ(static_cast<int>(b.box.Frames().size()), blocks);
        EXPECT_EQ(b.f.BlockOffset, 64 + 8 * blocks);
        EXPECT_EQ(b.f.ProgressCount, 5 + blocks);
        EXPECT_EQ(b.f.AbortFlag, Abort::None);
        Range(static_cast<std::int16_t>(start), static_cast<std::int16_t>(end), 64);
        VerifyBlocks(b.f);
        EXPECT_EQ(b.f.AbortFlag, Abort::None);
        EXPECT_EQ(b.f.ProgressCount, 5 + 2 * blocks);
    }
}

TEST_F(BlockTransferTest, AFailedWriteResendsTheSameFrame)
{
    int refusals = 2;
    b.Device().faults.hook = [&](Exchange& ex)
    {
        if (ex.command == "WM" && ex.address == 36 && refusals-- > 0)
            ex.reply[2] = 0, ex.store = false;
    };
    Range(32, 40, 0);
    WriteBlocks(b.f);
    const auto frames = b.box.Frames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[1], frames[2]);
    EXPECT_EQ(frames[2], frames[3]);
    EXPECT_EQ(b.f.RetryBudget, 48);
    EXPECT_EQ(b.f.BlockOffset, 24);
    EXPECT_EQ(b.f.AbortFlag, Abort::None);
    EXPECT_EQ(b.ui.progressValues, (std::vector<float>{1, 2, 3}));
}

TEST_F(BlockTransferTest, AVerifyRetryComparesTheSameImageBytes)
{
    Range(32, 40, 0);
    WriteBlocks(b.f);
    bool once = true;
    b.Device().faults.hook = [&](Exchange& ex)
    {
        if (ex.command == "RM" && ex.address == 36 && once) ex.reply[4] ^= 0xFF, once = false;
    };
    Range(32, 40, 0);
    VerifyBlocks(b.f);
    EXPECT_EQ(b.f.AbortFlag, Abort::None);
    EXPECT_EQ(b.f.BlockOffset, 24);
    EXPECT_EQ(b.f.RetryBudget, 49);
    EXPECT_EQ(b.box.Frames().size(), 3u + 4u);
}

TEST_F(BlockTransferTest, TheFiftiethFailedAttemptOfACallGivesUp)
{
    // 49 failures spread over different blocks: the call completes.
    auto failFirstAttemptOf = [&](int blocks)
    {
        auto seen = std::make_shared<std::set<int>>();
        b.Device().faults.hook = [seen, blocks](Exchange& ex)
        {
            if (ex.command == "WM" && static_cast<int>(seen->size()) < blocks &&
                seen->insert(ex.address).second)
                ex.reply.clear();
        };
    };
    failFirstAttemptOf(49);
    Range(0, 4092, 0);
    WriteBlocks(b.f);
    EXPECT_EQ(b.f.AbortFlag, Abort::None);
    EXPECT_EQ(b.f.ProgressCount, 1024);

    b.Device().faults.hook = nullptr;
    failFirstAttemptOf(50);
    b.f.ProgressCount = 0;
    Range(0, 4092, 0);
    WriteBlocks(b.f);
    EXPECT_EQ(b.f.AbortFlag, Abort::Failed);
    EXPECT_EQ(b.f.ProgressCount, 49) << "49 blocks made it before the 50th failure";
    EXPECT_EQ(b.f.BlockOffset, 50 * 8) << "the failing block's bytes were taken";
}

TEST_F(BlockTransferTest, AnImageTooShortForTheRangeIsNeverSentPastItsEnd)
{
    b.f.ImageData.resize(20);
    Range(0, 8, 0);
    WriteBlocks(b.f);
    EXPECT_EQ(b.f.AbortFlag, Abort::Failed);
    EXPECT_EQ(b.box.Frames().size(), 2u);
}

} // namespace
} // namespace updater
