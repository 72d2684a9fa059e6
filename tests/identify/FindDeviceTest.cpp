// "Find Device" end to end on the simulated bench.
#include "identify/FindDevice.h"
#include "devices/DeviceCoding.h"
#include "devices/DeviceTypeTable.h"
#include "fixture/SimulatedUpdater.h"
#include "tools/DemoFirmware.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace updater
{
namespace
{

using sim::DeviceSetup;
using sim::Exchange;
using ::testing::ElementsAreArray;
using workbench::Message;
using workbench::SimulatedUpdater;

constexpr std::uint8_t V21 = 0x21;

std::string Upgrade(const char* label, const char* installed, const char* image)
{
    return std::string(label) + installed + "  -  Upgrading to: v" + image;
}

struct Case
{
    const char* name;
    DeviceSetup device;
    std::function<void(SimulatedUpdater&)> arrange = {};
    std::vector<Message> messages = {};
    int abortFlag = 0;
    std::string status = {};              // StatusText afterwards (before any return to idle)
    std::vector<std::string> frames = {}; // frames sent, when the case cares
    bool unloaded = false;
    BoxKind box = BoxKind::DeviceProgrammer;
};

// Fails the n-th purge of the run (1-based).
std::function<void(SimulatedUpdater&)> FailPurge(int n)
{
    return [n](SimulatedUpdater& b) { b.box.forced["Purge"] = {FT_IO_ERROR, 1, n - 1}; };
}
// Applies a change to the device's n-th exchange.
std::function<void(SimulatedUpdater&)> OnExchange(int n, std::function<void(Exchange&)> change)
{
    return [n, change](SimulatedUpdater& b)
    {
        b.Device().faults.hook = [n, change](Exchange& ex)
        {
            if (ex.index == n) change(ex);
        };
    };
}
// Sets a byte of the device's memory to the coded form of value.
std::function<void(SimulatedUpdater&)> Poke(std::size_t at, std::uint8_t value)
{
    return [at, value](SimulatedUpdater& b) { b.Device().memory.at(at) = EncodeDeviceByte(value); };
}
std::function<void(SimulatedUpdater&)> Both(std::function<void(SimulatedUpdater&)> a,
                                            std::function<void(SimulatedUpdater&)> c)
{
    return [a, c](SimulatedUpdater& b) { a(b), c(b); };
}

const Message kUsb{"USB Error", "USB Connection Failure!"};
const Message kNoDevice{"Check Device", "No device detected!"};
const Message kReadError{"Read Error", "Error reading device!"};
const Message kCpu{"CPU Error!", "This device does not have a flashable CPU!"};
const Message kRf{"RF Firmware Failure!", "This device requires v3.x RF firmware upgrade!"};
const Message kUnsupported{"Device not supported!",
                           "Device not currently supported for upgrading!"};

DeviceSetup Device(std::uint8_t type, std::uint8_t version = V21, std::uint8_t hw = 10,
                   std::uint8_t rfMajor = 32, std::uint8_t rfMinor = 24)
{
    DeviceSetup d;
    d.typeCode = type;
    d.installedVersion = version;
    d.hardwareCode = hw;
    d.rfMajor = rfMajor;
    d.rfMinor = rfMinor;
    return d;
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class FindDeviceTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(FindDeviceTest, Run)
{
    const Case& c = GetParam();
    SimulatedUpdater b(c.box, c.device);
    ASSERT_TRUE(b.Start());
    if (c.arrange) c.arrange(b);
    b.ui.calls.clear();
    const Finding found = FindDevice(b.f);

    EXPECT_THAT(b.ui.messages, ElementsAreArray(c.messages));
    // What Find Device returns says what its message says: the terminal program's exit status
    // is taken from it, so a changed or translated title cannot change that status.
    using K = Finding::Kind;
    using R = Finding::Reason;
    const std::map<std::string, Finding> byTitle{
        {"", {K::Device}},
        {"Check Device", {K::NoDevice}},
        {"Read Error", {K::Unreadable}},
        {"USB Error", {K::BoxLost}},
        {"CPU Error!", {K::Refused, R::NoFlashableCpu}},
        {"RF Firmware Failure!", {K::Refused, R::RfFirmware}},
        {"Device not supported!", {K::Refused, R::NotSupported}},
    };
    const std::string title = c.messages.empty() ? "" : c.messages.back().title;
    ASSERT_EQ(byTitle.count(title), 1u) << title;
    EXPECT_TRUE(found == byTitle.at(title)) << title;
    EXPECT_EQ(static_cast<int>(b.f.AbortFlag), c.abortFlag);
    if (!c.status.empty())
    {
        EXPECT_EQ(b.ui.statusText, c.status);
    }
    if (!c.frames.empty())
    {
        EXPECT_THAT(b.FrameSummary(), ElementsAreArray(c.frames));
    }
    EXPECT_EQ(b.ui.unloaded, c.unloaded);
    if (c.unloaded)
    {
        // The window goes before its message, and the link is closed with it.
        EXPECT_EQ(b.ui.calls.at(b.ui.calls.size() - 2), "Unload");
    }
    if (c.messages.empty())
    {
        EXPECT_THAT(b.ui.ShownButtons(), ElementsAreArray({1, 2}));
        EXPECT_TRUE(b.ui.buttonEnabled[1] && b.ui.buttonEnabled[2]);
    }
}

const auto kLower = [](Exchange& ex) { ex.reply[0] = 'q'; };
// Flips bits of reply byte `index` (0-based: reply position index + 1).
std::function<void(Exchange&)> Flip(std::size_t index, std::uint8_t bits)
{
    return [index, bits](Exchange& ex) { ex.reply.at(index) ^= bits; };
}
const auto kDrop = [](Exchange& ex) { ex.reply.clear(); };
const auto kShort = [](Exchange& ex) { ex.reply.resize(2); };
const auto kLetters = [](Exchange& ex) { ex.reply[0] = 'r'; };

INSTANTIATE_TEST_SUITE_P(
    Cases, FindDeviceTest,
    ::testing::Values(
        Case{"Receiver",
             Device(1),
             {},
             {},
             0,
             Upgrade("Receiver: v", "2.1", "2.5"),
             {"QRV", "RM 16", "RM 16", "IF", "IF"}},
        Case{"SerialLink",
             Device(1),
             {},
             {},
             0,
             Upgrade("Receiver: v", "2.1", "2.5"),
             {"QRV", "RM 16", "RM 16", "IF", "IF"},
             false,
             BoxKind::SerialLink},
        Case{"Transmitter", Device(137, 0x1A), {}, {}, 0, Upgrade("Transmitter: v", "1.10", "2.6")},
        Case{"SatelliteUnderBit6", Device(80), {}, {}, 0, Upgrade("Receiver: v", "2.1", "5.3")},
        Case{"Satellite", Device(16), {}, {}, 0, Upgrade("Satellite Receiver: v", "2.1", "5.3")},
        Case{
            "InstalledOutOfRange", Device(9, 154), {}, {}, 0, Upgrade("Receiver: v", "?.?", "2.7")},
        // Top-read devices: the installed version comes from the top of the image area.
        Case{"TopReadVersion",
             Device(12, 0x25, 15),
             {},
             {},
             0,
             Upgrade("Receiver: v", "2.5", "3.4"),
             {"QRV", "RM 16", "RM 16", "RM 8176", "RM 8176", "IF", "IF"}},
        Case{"TopReadZeroThen14KeepsTheIdentifiedVersion",
             Device(12, V21, 15),
             Both(Poke(8190, 0), Poke(8191, 14)),
             {},
             0,
             Upgrade("Receiver: v", "2.1", "3.4")},
        Case{"TopReadZeroThen13",
             Device(12, V21, 15),
             Both(Poke(8190, 0), Poke(8191, 13)),
             {},
             0,
             Upgrade("Receiver: v", "?.?", "3.4")},
        Case{"TopReadOfAnEightKWordImage",
             Device(17, 0x37, 15),
             {},
             {},
             0,
             Upgrade("Receiver: v", "3.7", "6.1"),
             {"QRV", "RM 16", "RM 16", "RM 16368", "RM 16368", "IF", "IF"}},
        // Expanders: 32 to 34 are not asked for RF firmware; 48 and 96 are.
        Case{"ExpanderSkipsIF",
             Device(32, 0x17, 15),
             {},
             {},
             0,
             Upgrade("Expander: v", "1.7", "3.2"),
             {"QRV", "RM 16", "RM 16", "RM 16368", "RM 16368"}},
        Case{"ExpanderNWithIF",
             Device(48, 0x17, 15),
             {},
             {},
             0,
             Upgrade("Expander: v", "1.7", "1.4"),
             {"QRV", "RM 16", "RM 16", "RM 16368", "RM 16368", "IF", "IF"}},
        Case{"ExpanderUnderBit6WithIF",
             Device(96, 0x17, 15),
             {},
             {},
             0,
             Upgrade("Receiver: v", "1.7", "3.2"),
             {"QRV", "RM 16", "RM 16", "RM 16368", "RM 16368", "IF", "IF"}},
        // Images without firmware in the program: refused, the window returns to idle.
        Case{"EBExpanderHasNoImage",
             Device(33, 0x17, 15),
             {},
             {kUnsupported},
             -1,
             {},
             {"QRV", "RM 16", "RM 16", "RM 16368", "RM 16368"}},
        Case{"ECExpanderHasNoImage", Device(34, 0x17, 15), {}, {kUnsupported}, -1},
        // F1 at each purge point: the window closes before the message.
        Case{"PurgeFailsFirst", Device(1), FailPurge(1), {kUsb}, 0, {}, {}, true},
        Case{"PurgeFailsSecond", Device(1), FailPurge(2), {kUsb}, 0, {}, {"QRV", "RM 16"}, true},
        Case{"PurgeFailsAfterTheConfirmingRead",
             Device(1),
             FailPurge(3),
             {kUsb},
             0,
             {},
             {"QRV", "RM 16", "RM 16"},
             true},
        Case{"PurgeFailsBetweenTheTopReads",
             Device(12, V21, 15),
             FailPurge(4),
             {kUsb},
             0,
             {},
             {"QRV", "RM 16", "RM 16", "RM 8176"},
             true},
        Case{"PurgeFailsAfterTheTopReads",
             Device(12, V21, 15),
             FailPurge(6),
             {kUsb},
             0,
             {},
             {"QRV", "RM 16", "RM 16", "RM 8176", "RM 8176"},
             true},
        Case{"PurgeFailsBeforeTheRfQuery",
             Device(1),
             FailPurge(5),
             {kUsb},
             0,
             {},
             {"QRV", "RM 16", "RM 16"},
             true},
        // F2.
        Case{"NoDeviceInProgrammingMode",
             []
             {
                 DeviceSetup d;
                 d.inProgrammingMode = false;
                 return d;
             }(),
             {},
             {kNoDevice},
             -1},
        Case{"QrvInLowerCase", Device(1), OnExchange(1, kLower), {kNoDevice}, -1},
        Case{"QrvShort", Device(1), OnExchange(1, kShort), {kNoDevice}, -1},
        // F3.
        Case{"IdentificationLost", Device(1), OnExchange(2, kDrop), {kReadError}, -1},
        Case{"IdentificationLetters", Device(1), OnExchange(2, kLetters), {kReadError}, -1},
        Case{"TopReadLost", Device(12), OnExchange(4, kDrop), {kReadError}, -1},
        Case{"TopReadLetters", Device(12), OnExchange(4, kLetters), {kReadError}, -1},
        Case{"IfLost", Device(1), OnExchange(4, kShort), {kReadError}, -1},
        // "IF" has no checksum: it is asked twice. One flipped bit that turns the refused pair
        // 32/25 into the accepted 32/24 no longer gets the device flashed.
        Case{"IfFlippedIntoAnAcceptedPair",
             Device(1, V21, 10, 32, 25),
             OnExchange(4, Flip(3, 0x01)),
             {kReadError},
             -1,
             {},
             {"QRV", "RM 16", "RM 16", "IF", "IF"}},
        Case{"IfConfirmationLost", Device(1), OnExchange(5, kDrop), {kReadError}, -1},
        // The confirming reads: a second reply that differs in any byte, or does not arrive in
        // full, is a read error.
        Case{"ConfirmingReadDiffersInADataByte",
             Device(1),
             OnExchange(3, Flip(7, 0x10)),
             {kReadError},
             -1,
             {},
             {"QRV", "RM 16", "RM 16"}},
        // The trailing byte after the checksum means nothing: it is not compared.
        Case{"ConfirmingReadIgnoresItsTrailingByte",
             Device(1),
             OnExchange(3, Flip(11, 0x01)),
             {},
             0,
             Upgrade("Receiver: v", "2.1", "2.5")},
        Case{"ConfirmingReadTimesOut", Device(1), OnExchange(3, kDrop), {kReadError}, -1},
        Case{"ConfirmingReadCutShortByteAddressed",
             Device(12, V21, 15),
             OnExchange(3, [](Exchange& ex) { ex.reply.resize(18); }),
             {kReadError},
             -1},
        Case{"ConfirmingTopReadDiffers",
             Device(32, 0x17, 15),
             OnExchange(5, Flip(16, 0x04)),
             {kReadError},
             -1},
        Case{"ConfirmingTopReadTimesOut",
             Device(3, V21, 15),
             OnExchange(5, kDrop),
             {kReadError},
             -1},
        // The checksum of both reads: position 11 after 8 data bytes on word-addressed loaders,
        // 19 after 16 on byte-addressed ones, collected before the purge drops the rest.
        Case{"IdentificationChecksumWord",
             Device(1),
             OnExchange(2, Flip(10, 0x01)),
             {kReadError},
             -1},
        Case{"IdentificationVersionByteWord",
             Device(1),
             OnExchange(2, Flip(4, 0x80)),
             {kReadError},
             -1},
        Case{"IdentificationChecksumByteAddressed",
             Device(12, V21, 15),
             OnExchange(2, Flip(18, 0x01)),
             {kReadError},
             -1,
             {},
             {"QRV", "RM 16"}},
        Case{"IdentificationStopsBeforeItsChecksum",
             Device(12, V21, 15),
             OnExchange(2, [](Exchange& ex) { ex.reply.resize(18); }),
             {kReadError},
             -1},
        Case{"IdentificationChecksumOnTheSerialLink",
             Device(17, V21, 15),
             OnExchange(2, Flip(18, 0x40)),
             {kReadError},
             -1,
             {},
             {},
             false,
             BoxKind::SerialLink},
        Case{"TopReadVersionByte",
             Device(32, 0x17, 15),
             OnExchange(4, Flip(16, 0x04)),
             {kReadError},
             -1},
        Case{
            "TopReadChecksum", Device(3, V21, 15), OnExchange(4, Flip(18, 0x01)), {kReadError}, -1},
        Case{"TopReadStopsBeforeItsChecksum",
             Device(48, V21, 15),
             OnExchange(4, [](Exchange& ex) { ex.reply.resize(18); }),
             {kReadError},
             -1},
        // A type byte without a row names no loader, so no checksum to check: the reply is read
        // again, and one that differs from the first is a read error, not a refusal. Read the
        // same twice, the device keeps its refusal (UnknownType above).
        Case{"UnknownTypeWithAGarbledReplyIsAReadError",
             Device(15),
             OnExchange(2, Flip(10, 0x01)),
             {kReadError},
             -1,
             "Checking Device...",
             {"QRV", "RM 16", "RM 16"}},
        // F4 leaves the checking display and AbortFlag 0, before any RF query, whatever the type.
        Case{"NoFlashableCpu",
             Device(1, V21, 13),
             {},
             {kCpu},
             0,
             "Checking Device...",
             {"QRV", "RM 16", "RM 16"}},
        Case{"NoFlashableCpuBeforeUnsupported",
             Device(15, V21, 13, 31, 9),
             {},
             {kCpu},
             0,
             "Checking Device..."},
        // F5 and F6, in that order.
        Case{"RfPair31_207Passes", Device(1, V21, 10, 31, 207), {}, {}, 0},
        Case{"RfPair32_9Passes", Device(1, V21, 10, 32, 9), {}, {}, 0},
        Case{"RfPair31_9", Device(1, V21, 10, 31, 9), {}, {kRf}, -1},
        Case{"RfPair33_9", Device(1, V21, 10, 33, 9), {}, {kRf}, -1},
        Case{"RfPair32_25", Device(1, V21, 10, 32, 25), {}, {kRf}, -1},
        Case{"UnknownTypeWithWrongRfGetsRf", Device(15, V21, 10, 31, 9), {}, {kRf}, -1},
        Case{"UnknownType", Device(15), {}, {kUnsupported}, -1},
        Case{"UnknownTypeKey176", Device(176), {}, {kUnsupported}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// One flipped bit in the coded type byte would select another row (4 reads as 12: image 106 in
// place of 108), and that image would be written and read back against itself; or a row-less
// code, and the device would be refused as one the updater does not support. Every flip of
// every row's type byte is a read error instead, before anything is written.
TEST(FindDevice, EveryFlippedBitOfTheTypeByteIsARefusedReadNeverAnotherRow)
{
    for (const auto& row : DeviceTypeRows())
        for (int bit = 0; bit < 8; ++bit)
        {
            SCOPED_TRACE("type " + std::to_string(row.key) + " bit " + std::to_string(bit));
            SimulatedUpdater b(BoxKind::DeviceProgrammer, Device(row.key, 0x17, 15));
            ASSERT_TRUE(b.Start());
            b.Device().faults.hook = [bit](Exchange& ex)
            {
                if (ex.index == 2) ex.reply.at(2) ^= static_cast<std::uint8_t>(1 << bit);
            };
            FindDevice(b.f);
            EXPECT_THAT(b.ui.messages, ElementsAreArray({kReadError}));
            EXPECT_THAT(b.ui.ShownButtons(), ::testing::Not(::testing::Contains(1)));
        }
}

// Two errors in the same bit of two bytes cancel out in the XOR checksum: the type byte with the
// checksum turns one device into another, and the top read's version byte with the checksum
// turns an expander on 1.7 into one on a later version, whose low range would be skipped. Each
// such pair, in either read, is a read error at the confirming read, also where the type byte
// turns into one without a row.
TEST(FindDevice, CompensatingBitErrorsInOneReplyAreRefusedNeverAnotherDevice)
{
    for (const auto& row : DeviceTypeRows())
        for (int bit = 0; bit < 8; ++bit)
        {
            SCOPED_TRACE("type " + std::to_string(row.key) + " bit " + std::to_string(bit));
            const auto mask = static_cast<std::uint8_t>(1 << bit);
            const bool topRead = row.topRead;
            // Positions (from 1): type byte 3, version byte 17 of the top read; the checksum
            // follows the data bytes (8 or 16, as the device's loader sends them).
            for (const int exchange : topRead ? std::vector{2, 4} : std::vector{2})
            {
                SimulatedUpdater b(BoxKind::DeviceProgrammer, Device(row.key, 0x17, 15));
                ASSERT_TRUE(b.Start());
                const std::size_t checksum = 2 + b.Device().ReadFrameData();
                const std::size_t target = exchange == 2 ? 2 : 16;
                b.Device().faults.hook = [=](Exchange& ex)
                {
                    if (ex.index != exchange) return;
                    ex.reply.at(target) ^= mask;
                    ex.reply.at(checksum) ^= mask;
                };
                FindDevice(b.f);
                EXPECT_THAT(b.ui.messages, ElementsAreArray({kReadError})) << exchange;
                EXPECT_THAT(b.ui.ShownButtons(), ::testing::Not(::testing::Contains(1)));
            }
        }
}

TEST(FindDevice, ShowsPictureNameAndReadsTheImageVersionByHardwareCode)
{
    // Hardware code 14 or less: the image version is image byte 34; above 14, the last but one.
    for (std::uint8_t hw : {14, 15})
    {
        SimulatedUpdater b(BoxKind::DeviceProgrammer, Device(12, V21, hw));
        ASSERT_TRUE(b.Start());
        FindDevice(b.f);
        ASSERT_EQ(b.f.AbortFlag, Abort::None);
        const std::size_t at = hw <= 14 ? 34 : 8190;
        EXPECT_EQ(b.f.ImageVersion, DecodeDeviceByte(b.f.ImageData.at(at))) << int(hw);
        EXPECT_EQ(b.ui.deviceName, "6 channel Orix-AS receiver");
        EXPECT_EQ(b.ui.picture, 100);
    }
    SimulatedUpdater b(BoxKind::DeviceProgrammer, Device(7));
    ASSERT_TRUE(b.Start());
    FindDevice(b.f);
    EXPECT_EQ(b.ui.picture, 102);
    EXPECT_EQ(b.ui.deviceName, "8 channel KA receiver");
    EXPECT_EQ(b.f.DeviceType, 100);
    EXPECT_EQ(b.f.ImageWords, 4096);
}

TEST(FindDevice, AnUnknownTypeKeepsThePreviousNameAndLength)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer, Device(17, 0x37, 15));
    ASSERT_TRUE(b.Start());
    FindDevice(b.f);
    workbench::Connect(b.box, Device(15));
    b.f.AbortFlag = Abort::None;
    FindDevice(b.f);
    EXPECT_EQ(b.f.DeviceType, 0);
    EXPECT_EQ(b.f.PictureId, 100);
    EXPECT_EQ(b.f.DeviceDisplayName, "ZV3");
    EXPECT_EQ(b.f.ImageWords, 8192);
}

TEST(FindDevice, NotSupportedSetsAbortFlagBeforeItsMessageTheOthersAfter)
{
    SimulatedUpdater unknown(BoxKind::DeviceProgrammer, Device(15));
    ASSERT_TRUE(unknown.Start());
    FindDevice(unknown.f);
    EXPECT_THAT(unknown.ui.abortFlagAtMessage, ElementsAreArray({-1}));

    SimulatedUpdater rf(BoxKind::DeviceProgrammer, Device(1, V21, 10, 31, 9));
    ASSERT_TRUE(rf.Start());
    FindDevice(rf.f);
    EXPECT_THAT(rf.ui.abortFlagAtMessage, ElementsAreArray({0}));
}

} // namespace
} // namespace updater
