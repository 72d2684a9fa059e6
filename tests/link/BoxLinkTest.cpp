// The programmer link on the simulated box: how each box is found and configured, how replies
// are collected, the Serial Link's echo, and closing.
#include "link/BoxLink.h"
#include "fixture/SimulatedUpdater.h"
#include "sim/SimBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace updater
{
namespace
{

using sim::Hex;
using sim::SimBox;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The log as "Name(arg,arg)" lines; OpenEx shows the description asked for.
std::vector<std::string> CallLines(const SimBox& box)
{
    std::vector<std::string> lines;
    for (const auto& c : box.log)
    {
        std::string line = c.name + "(";
        if (c.name == "OpenEx") line += c.text + ",";
        for (auto a : c.args) line += std::to_string(a) + ",";
        if (line.back() == ',') line.pop_back();
        lines.push_back(line + ")");
    }
    return lines;
}

struct OpenCase
{
    BoxKind kind;
    int opened; // the kind the link says it opened, as the number the documents give it
    std::vector<std::string> calls;
    std::vector<int> cbus2;
};

class OpenLinkTest : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P(OpenLinkTest, FindsAndConfiguresEachBoxWithItsExactCalls)
{
    const auto& c = GetParam();
    SimBox box(c.kind);
    BoxLink link(box);
    link.OpenLink();

    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(static_cast<int>(link.Box), c.opened);
    EXPECT_NE(link.LinkHandle, nullptr);
    EXPECT_THAT(CallLines(box), ElementsAreArray(c.calls));
    std::vector<int> levels;
    for (auto [t, level] : box.cbus2) levels.push_back(level);
    EXPECT_THAT(levels, ElementsAreArray(c.cbus2));
    // A silent box: both drains time out, 100 ms and then 250 ms, and the link still opens.
    EXPECT_EQ(box.clock.NowUs(), 350'000u);
}

const std::vector<std::string> kHandshakeConfig = {
    "SetBitMode(68,32)",  "SetBaudRate(111111)",      "SetFlowControl(256,0,0)",
    "SetLatencyTimer(2)", "SetUSBParameters(1024,0)", "SetDataCharacteristics(8,0,0)",
    "SetChars(0,0,0,0)",  "SetTimeouts(100,0)",       "Read(10)",
    "SetBitMode(64,32)",  "SetTimeouts(250,0)",       "Read(20)"};

std::vector<std::string> Calls(std::vector<std::string> opens, std::vector<std::string> config)
{
    opens.insert(opens.end(), config.begin(), config.end());
    return opens;
}

INSTANTIATE_TEST_SUITE_P(
    EachBox, OpenLinkTest,
    ::testing::Values(
        OpenCase{BoxKind::DeviceProgrammer,
                 1,
                 Calls({"OpenEx(Talvora Device Programmer,2)"}, kHandshakeConfig),
                 {1, 0}},
        OpenCase{
            BoxKind::TelemetryStation,
            2,
            Calls({"OpenEx(Talvora Device Programmer,2)", "OpenEx(Talvora Telemetry Station,2)"},
                  kHandshakeConfig),
            {1, 0}},
        OpenCase{BoxKind::SerialLink,
                 3,
                 {"OpenEx(Talvora Device Programmer,2)", "OpenEx(Talvora Telemetry Station,2)",
                  "OpenEx(Talvora Serial Link,2)", "SetBaudRate(125000)", "SetFlowControl(0,0,0)",
                  "SetLatencyTimer(2)", "SetUSBParameters(1024,0)", "SetDataCharacteristics(8,0,0)",
                  "SetChars(0,0,0,0)", "SetTimeouts(100,0)", "Read(10)", "SetBitMode(64,32)",
                  "SetTimeouts(250,0)", "Read(20)"},
                 {0}}));

TEST(OpenLink, WithNoBoxTriesTheThreeDescriptionsAndTouchesNothingElse)
{
    SimBox box(BoxKind::None);
    BoxLink link(box);
    link.OpenLink();
    EXPECT_EQ(link.Box, BoxKind::None);
    EXPECT_EQ(link.LinkStatus, FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(link.LinkHandle, nullptr);
    EXPECT_THAT(CallLines(box), ElementsAre("OpenEx(Talvora Device Programmer,2)",
                                            "OpenEx(Talvora Telemetry Station,2)",
                                            "OpenEx(Talvora Serial Link,2)"));
}

// A configuration step that fails closes the box (CBUS2 high again, then Close), clears the
// handle and keeps the failing status and the kind.
TEST(OpenLink, AConfigurationStepFailingClosesTheBox)
{
    const char* steps[] = {
        "SetBitMode", "SetBaudRate", "SetFlowControl", "SetLatencyTimer", "SetDataCharacteristics",
        "SetChars",   "SetTimeouts"};
    for (const char* step : steps)
    {
        SCOPED_TRACE(step);
        SimBox box(BoxKind::TelemetryStation);
        box.forced[step] = {FT_IO_ERROR, 1};
        BoxLink link(box);
        link.OpenLink();
        EXPECT_EQ(link.LinkStatus, FT_IO_ERROR);
        EXPECT_EQ(link.LinkHandle, nullptr);
        EXPECT_EQ(link.Box, BoxKind::TelemetryStation);
        auto names = box.CallNames();
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names[names.size() - 1], "Close");
        EXPECT_EQ(CallLines(box)[names.size() - 2], "SetBitMode(68,32)");
        EXPECT_EQ(box.Calls("Read").size(), 0u) << "nothing is read after the failing step";
    }
}

TEST(OpenLink, SecondCbusOrTimeoutStepFailingAlsoClosesTheBox)
{
    for (const char* step : {"SetBitMode", "SetTimeouts"})
    {
        SCOPED_TRACE(step);
        // Let the first call of this name through and fail the second.
        struct Counting : SimBox
        {
            using SimBox::SimBox;
            std::string failOn;
            int count = 0;
            FtStatus SetBitMode(FtHandle h, std::uint8_t m, std::uint8_t mode) override
            {
                return (failOn == "SetBitMode" && ++count == 2) ? FT_OTHER_ERROR
                                                                : SimBox::SetBitMode(h, m, mode);
            }
            FtStatus SetTimeouts(FtHandle h, std::uint32_t r, std::uint32_t w) override
            {
                return (failOn == "SetTimeouts" && ++count == 2) ? FT_OTHER_ERROR
                                                                 : SimBox::SetTimeouts(h, r, w);
            }
        } counting(BoxKind::DeviceProgrammer);
        counting.failOn = step;
        BoxLink link3(counting);
        link3.OpenLink();
        EXPECT_EQ(link3.LinkStatus, FT_OTHER_ERROR);
        EXPECT_EQ(link3.LinkHandle, nullptr);
        EXPECT_EQ(counting.Calls("Read").size(), 1u) << "the first drain ran, the second did not";
        EXPECT_EQ(counting.CallNames().back(), "Close");
    }
}

TEST(OpenLink, UsbParametersFailingIsIgnored)
{
    SimBox box(BoxKind::DeviceProgrammer);
    box.forced["SetUSBParameters"] = {FT_NOT_SUPPORTED, 1};
    BoxLink link(box);
    link.OpenLink();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_NE(link.LinkHandle, nullptr);
    EXPECT_EQ(box.CallNames().back(), "Read");
}

TEST(OpenLink, BytesWaitingInTheBoxAreDrainedAndIgnored)
{
    SimBox box(BoxKind::DeviceProgrammer);
    box.waitingAtOpen = std::vector<std::uint8_t>(14, 0x55);
    BoxLink link(box);
    link.OpenLink();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(box.Calls("Read")[0].bytes.size(), 10u);
}

// --- ReadExact ---

class ReadExactTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.device.reset(); // nothing answers: the test injects the replies
        link.OpenLink();
        ASSERT_EQ(link.LinkStatus, 0);
        box.log.clear();
    }
    SimBox box{BoxKind::DeviceProgrammer};
    BoxLink link{box};
    const std::vector<std::uint8_t> reply12{'R', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
};

TEST_F(ReadExactTest, AssemblesAReplyThatArrivesInTwoPieces)
{
    box.Inject({reply12.begin(), reply12.begin() + 5});
    box.Inject({reply12.begin() + 5, reply12.end()}, 300'000); // after the first read gave up
    link.RxExpected = 12;
    link.ReadExact();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(link.RxCount, 12);
    EXPECT_EQ(std::vector<std::uint8_t>(link.RxBuffer.begin(), link.RxBuffer.begin() + 12),
              reply12);
    EXPECT_EQ(box.Calls("Read").size(), 2u);
}

TEST_F(ReadExactTest, AReplyThatStopsShortTimesOutWithSpacesAfterIt)
{
    box.Inject({reply12.begin(), reply12.begin() + 5});
    link.RxExpected = 12;
    link.ReadExact();
    EXPECT_EQ(link.LinkStatus, kReplyIncomplete);
    EXPECT_EQ(link.RxTimedOut, -1);
    EXPECT_EQ(link.RxFailed, 0);
    EXPECT_EQ(link.RxCount, 5);
    for (int p = 6; p <= 256; ++p) ASSERT_EQ(link.Rx(p), ' ') << p;
}

TEST_F(ReadExactTest, ADriverErrorEndsTheRead)
{
    box.Inject(reply12);
    box.readStatuses = {FT_OTHER_ERROR};
    link.RxExpected = 12;
    link.ReadExact();
    EXPECT_EQ(link.LinkStatus, kReplyIncomplete);
    EXPECT_EQ(link.RxFailed, -1);
    EXPECT_EQ(link.RxTimedOut, 0);
}

TEST_F(ReadExactTest, StatusFourIsToleratedButLeftOnTheLastRead)
{
    // Status 4 on the first piece: the read goes on and completes cleanly.
    box.Inject({reply12.begin(), reply12.begin() + 5});
    box.Inject({reply12.begin() + 5, reply12.end()}, 300'000);
    box.readStatuses = {FT_IO_ERROR, FT_OK};
    link.RxExpected = 12;
    link.ReadExact();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(link.RxCount, 12);

    // Status 4 on the read that completes the reply: the exchange still counts as failed.
    box.Inject(reply12);
    box.readStatuses = {FT_IO_ERROR};
    link.ReadExact();
    EXPECT_EQ(link.RxCount, 12);
    EXPECT_EQ(link.LinkStatus, FT_IO_ERROR);
}

// --- SendFrame ---

TEST(SendFrame, ConsumesTheEchoOnTheSerialLinkOnly)
{
    for (BoxKind kind : {BoxKind::DeviceProgrammer, BoxKind::TelemetryStation, BoxKind::SerialLink})
    {
        SCOPED_TRACE(BoxName(kind));
        SimBox box(kind);
        BoxLink link(box);
        link.OpenLink();
        box.log.clear();
        link.AssignTx(std::string("RM\x20\x00", 4));
        link.TxLength = 4;
        link.SendFrame();
        EXPECT_EQ(link.LinkStatus, 0);
        const auto reads = box.Calls("Read");
        if (kind == BoxKind::SerialLink)
        {
            ASSERT_EQ(reads.size(), 1u);
            EXPECT_EQ(Hex(reads[0].bytes), "52 4D 20 00");
        }
        else
            EXPECT_TRUE(reads.empty());
        // Either way the caller's read now sees the device's reply from position 1.
        link.RxExpected = 12;
        link.ReadExact();
        EXPECT_EQ(link.LinkStatus, 0);
        EXPECT_TRUE(link.RxStartsWith("RM"));
    }
}

TEST(SendFrame, AFailedWriteOnTheSerialLinkIsReportedAndNotReadOver)
{
    SimBox box(BoxKind::SerialLink);
    BoxLink link(box);
    link.OpenLink();
    box.log.clear();
    box.Inject({'Q', 'R', 'V'}); // bytes that happen to be waiting
    box.forced["Write"] = {FT_IO_ERROR, 1};
    link.AssignTx("QRV");
    link.TxLength = 3;
    link.SendFrame();
    EXPECT_EQ(link.LinkStatus, FT_IO_ERROR);
    EXPECT_TRUE(box.Calls("Read").empty());
}

// A write that says OK but took fewer bytes than the frame did not send it: the send fails, and
// on the Serial Link no echo is read for it.
TEST(SendFrame, AShortWriteFailsTheSend)
{
    for (BoxKind kind : {BoxKind::DeviceProgrammer, BoxKind::SerialLink})
        for (std::uint32_t taken : {0u, 3u})
        {
            SCOPED_TRACE(std::string(BoxName(kind)) + ", " + std::to_string(taken));
            SimBox box(kind);
            BoxLink link(box);
            link.OpenLink();
            box.log.clear();
            box.writeCounts = {taken};
            link.AssignTx(std::string("RM\x20\x00", 4));
            link.TxLength = 4;
            link.SendFrame();
            EXPECT_EQ(link.LinkStatus, kSendIncomplete);
            EXPECT_EQ(link.DescribeFailure(),
                      "Write took " + std::to_string(taken) + " of 4 bytes");
            EXPECT_TRUE(box.Calls("Read").empty());
        }
}

// The padding rule of TxBuffer: the leading part from position 1, spaces after it, at most 256
// bytes. An empty part, even one without a pointer, leaves only spaces.
TEST(AssignTx, PadsWithSpacesAndTruncatesAt256)
{
    SimBox box;
    BoxLink link(box);
    link.TxBuffer.fill(0xAA);
    link.AssignTx(std::string("EX\0\x01", 4));
    EXPECT_EQ(Hex({link.TxBuffer.begin(), link.TxBuffer.begin() + 6}), "45 58 00 01 20 20");
    EXPECT_EQ(link.TxBuffer.back(), ' ');

    link.AssignTx(std::string(300, 'x'));
    EXPECT_EQ(link.Tx(256), 'x');

    for (std::string_view empty : {std::string_view(), std::string_view("")})
    {
        link.TxBuffer.fill(0xAA);
        link.AssignTx(empty);
        EXPECT_EQ(std::count(link.TxBuffer.begin(), link.TxBuffer.end(), ' '), 256);
    }
}

// --- closing ---

TEST(CloseLink, DrivesCbus2HighThenClosesAndMakesNoCallWithoutAHandle)
{
    SimBox box(BoxKind::DeviceProgrammer);
    BoxLink link(box);
    link.CloseLink();
    EXPECT_TRUE(box.log.empty());

    link.OpenLink();
    box.log.clear();
    link.CloseLink();
    EXPECT_THAT(CallLines(box), ElementsAre("SetBitMode(68,32)", "Close()"));
    EXPECT_NE(link.LinkHandle, nullptr) << "closing keeps the handle's value";
}

TEST(CloseLink, AfterClosingNoOperationTouchesTheDriver)
{
    SimBox box(BoxKind::SerialLink);
    BoxLink link(box);
    link.OpenLink();
    link.CloseLink();
    box.log.clear();
    link.AssignTx("QRV");
    link.TxLength = 3;
    link.SendFrame();
    EXPECT_NE(link.LinkStatus, 0);
    link.RxExpected = 3;
    link.ReadExact();
    EXPECT_NE(link.LinkStatus, 0);
    link.PurgeLink();
    EXPECT_NE(link.LinkStatus, 0);
    link.CloseLink();
    EXPECT_TRUE(box.log.empty());
}

TEST(PurgeLink, PurgesBothQueues)
{
    SimBox box(BoxKind::DeviceProgrammer);
    BoxLink link(box);
    link.OpenLink();
    box.Inject({1, 2, 3});
    link.PurgeLink();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(CallLines(box).back(), "Purge(3)");
    link.RxExpected = 1;
    link.ReadExact();
    EXPECT_EQ(link.RxCount, 0);
}

// The link's own failures are states of their own: no driver status equals one of them, the
// driver's status 8 included, and each is named as what it is.
TEST(LinkState, TheLinksOwnFailuresShareNoValueWithTheDriversStatusCodes)
{
    for (FtStatus status = 0; status <= 32; ++status)
    {
        EXPECT_NE(LinkState(status), kReplyIncomplete) << status;
        EXPECT_NE(LinkState(status), kSendIncomplete) << status;
        EXPECT_EQ(LinkState(status).Ok(), status == 0) << status;
    }
    EXPECT_NE(kReplyIncomplete, kSendIncomplete);
    EXPECT_EQ(LinkState(8).Name(), "FT_DEVICE_NOT_OPENED_FOR_ERASE");
    EXPECT_EQ(kReplyIncomplete.Name(), "reply incomplete");
    EXPECT_EQ(kSendIncomplete.Name(), "send incomplete");
}

} // namespace
} // namespace updater
