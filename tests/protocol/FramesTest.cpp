// Command frames: address bytes, checksums and the exact bytes on the wire.
#include "protocol/Frames.h"
#include "fixture/SimulatedUpdater.h"

#include <gtest/gtest.h>

namespace updater
{
namespace
{

using sim::Hex;
using workbench::SimulatedUpdater;

TEST(Frames, AddressesSplitLowByteFirst)
{
    const std::tuple<int, int, int> cases[] = {
        {4092, 0xFC, 0x0F},  {32, 0x20, 0x00},     {256, 0x00, 0x01},   {0, 0, 0},
        {65535, 0xFF, 0xFF}, {0x3A00, 0x00, 0x3A}, {0x0150, 0x50, 0x01}};
    for (auto [a, low, high] : cases)
    {
        EXPECT_EQ(AddressLow(a), low) << a;
        EXPECT_EQ(AddressHigh(a), high) << a;
    }
}

class FramesOnTheWire : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(b.Start());
        b.box.device.reset();
    }
    std::string Sent() { return Hex(b.box.Frames().back()); }
    SimulatedUpdater b;
};

TEST_F(FramesOnTheWire, RequestsSendExactlyTheirBytes)
{
    const std::uint8_t zeros[8] = {};
    b.f.BlockAddress = 4092;
    BuildWriteFrame(b.f, zeros, 8);
    b.link.SendFrame();
    EXPECT_EQ(Sent(), "57 4D FC 0F 00 00 00 00 00 00 00 00 FB");

    AssignRequest(b.link, "RM", 32);
    b.link.SendFrame();
    EXPECT_EQ(Sent(), "52 4D 20 00");
    EXPECT_EQ(b.link.Tx(5), ' ') << "the rest of the buffer holds spaces";

    AssignRequest(b.link, "EX");
    b.link.SendFrame();
    EXPECT_EQ(Sent(), "45 58");
    AssignRequest(b.link, "EX", 0x3A00);
    b.link.SendFrame();
    EXPECT_EQ(Sent(), "45 58 00 3A");
    AssignRequest(b.link, "QRV");
    b.link.SendFrame();
    EXPECT_EQ(Sent(), "51 52 56");
}

TEST_F(FramesOnTheWire, WriteAndReadOfTheSameDataShareTheirChecksum)
{
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    b.f.BlockAddress = 300;
    BuildWriteFrame(b.f, data, 8);
    const std::uint8_t written = b.link.Tx(13);
    // A read reply of the same address and data carries the same checksum.
    b.box.Inject({'R', 'M', 1, 2, 3, 4, 5, 6, 7, 8, written, 0});
    b.link.RxExpected = 12;
    b.link.ReadExact();
    EXPECT_TRUE(ReplyChecksumOk(b.link, 300, 8));
    b.box.Inject({'R', 'M', 1, 2, 3, 4, 5, 6, 7, 9, written, 0});
    b.link.ReadExact();
    EXPECT_FALSE(ReplyChecksumOk(b.link, 300, 8));
}

TEST_F(FramesOnTheWire, RepliesAreCheckedExactly)
{
    const std::pair<std::vector<std::uint8_t>, bool> acks[] = {{{'W', 'M', 0x01}, true},
                                                               {{'x', 'y', 0x01}, true},
                                                               {{'W', 'M', 0x00}, false},
                                                               {{'W', 'M', 0x02}, false}};
    for (const auto& [reply, good] : acks)
    {
        b.box.Inject(reply);
        b.link.RxExpected = 3;
        b.link.ReadExact();
        EXPECT_EQ(AcknowledgeOk(b.link), good) << Hex(reply);
    }
    b.box.Inject({'r', 'm'});
    b.link.RxExpected = 2;
    b.link.ReadExact();
    EXPECT_FALSE(b.link.RxStartsWith("RM"));
    b.box.Inject({'E', 'X'});
    b.link.ReadExact();
    EXPECT_TRUE(b.link.RxStartsWith("EX"));
    EXPECT_FALSE(b.link.RxStartsWith("ex"));
}

} // namespace
} // namespace updater
