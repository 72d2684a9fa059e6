// "Find Device" then "Flash Device" for every device type on the simulated bench, and every
// failure a flash can meet.
#include "devices/DeviceTypeTable.h"
#include "fixture/SimulatedUpdater.h"
#include "images/FirmwareImage.h"
#include "protocol/LoaderPreparation.h"
#include "sim/ExpectedMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace updater
{
namespace
{

using sim::DeviceSetup;
using sim::Exchange;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using workbench::Message;
using workbench::SimulatedUpdater;

DeviceSetup DeviceFor(std::uint8_t type, std::uint8_t version = 0x17)
{
    return sim::DeviceOfType(type, version);
}

// The unscrambled built-in image of a device type.
std::vector<std::uint8_t> BuiltInImage(const SimulatedUpdater& b, std::int16_t deviceType,
                                       std::int32_t length)
{
    std::vector<std::uint8_t> resource, image;
    std::int16_t abort = 0;
    abort = UnscrambleImage(b.store, deviceType, length, resource, image) ? 0 : -1;
    EXPECT_EQ(abort, 0);
    return image;
}

// What a completed update leaves in the device: for each byte, the image's byte where the
// sequence writes, the device's own byte elsewhere.
struct Outcome
{
    std::vector<std::uint8_t> memory;
    int frames;
    float lastProgress;
    int maximum;
};

Outcome Expected(const SimulatedUpdater& b, const std::vector<std::uint8_t>& before,
                 const DeviceSetup& d)
{
    const auto row = *FindDeviceType(d.typeCode);
    auto image = BuiltInImage(b, row.deviceType, row.imageWords);
    Outcome out{before, 0, 0, 0};
    auto copy = [&](std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i <= to; ++i) out.memory[i] = image[i];
    };
    switch (FamilyOf(row.deviceType))
    {
    case FlashFamily::Default:
        copy(0, 8191);
        out.frames = 2 + 164 + 2 + 512 + 2 + 1536 + 256; // the upper block read back again
        out.lastProgress = out.maximum = 2468;
        break;
    case FlashFamily::Type105:
        copy(32, 8191);
        out.memory[32] = before[32];
        for (int i = 48; i < 64; ++i) out.memory[i] = before[i];
        // Words 0 to 31 read twice before anything is written, and the three kept words after
        // the loader; the first two ranges read back again at the end, with words 0 to 15.
        out.frames = 16 + 2 + 240 + 2 + 6 + 512 + 1016 + 1 + 512 + 256 + 512;
        out.lastProgress = out.maximum = 3048;
        break;
    case FlashFamily::SingleRange:
        copy(3072, 2 * row.imageWords - 1);
        // Bytes 0 to 3071 read twice before the range (each frame taken only when read the same
        // twice) and once after it.
        out.frames = 3 * 192 + (row.imageWords == 4096 ? 80 + 320 : 208 + 832);
        out.maximum = row.imageWords == 4096 ? 10240 : 26624;
        out.lastProgress = static_cast<float>(out.maximum - 16);
        break;
    case FlashFamily::Expander:
        copy(2048, 16383);
        out.frames = 3 * 128 + 224 + 896; // bytes 0 to 2047 read twice before, once after
        out.maximum = 28672;
        out.lastProgress = 28656;
        if (row.deviceType != 400 && d.installedVersion <= 0x17)
        {
            copy(256, 2047);
            // Bytes 0 to 255 only, twice before and once after; the main range read back again.
            out.frames += -3 * 128 + 3 * 16 + 2 + 28 + 112 + 896;
            out.lastProgress = 28656;
        }
        break;
    }
    return out;
}

struct FlashRun
{
    std::uint8_t type;
    BoxKind box;
};

class FlashEveryType : public ::testing::TestWithParam<FlashRun>
{
};

TEST_P(FlashEveryType, WritesTheImageExactlyWhereItsSequenceWrites)
{
    const auto [type, kind] = GetParam();
    const DeviceSetup setup = DeviceFor(type);
    SimulatedUpdater b(kind, setup);
    ASSERT_TRUE(b.Start());
    const auto before = b.Device().memory;

    b.form.Press(0);
    ASSERT_EQ(b.f.AbortFlag, Abort::None);
    const std::size_t identificationFrames = b.box.Frames().size();
    b.form.Press(1);

    EXPECT_TRUE(b.ui.messages.empty()) << b.ui.messages.front().text;
    EXPECT_EQ(b.ui.statusText, "Flash Complete!");
    EXPECT_THAT(b.ui.ShownButtons(), ElementsAre(3));
    EXPECT_FALSE(b.ui.progressVisible);
    const Outcome want = Expected(b, before, setup);
    EXPECT_TRUE(b.Device().memory == want.memory) << "device memory differs from the expected";
    EXPECT_EQ(b.box.Frames().size() - identificationFrames, static_cast<std::size_t>(want.frames));
    EXPECT_EQ(b.ui.progressMaximum, want.maximum);
    EXPECT_EQ(b.ui.progressValues.back(), want.lastProgress);

    // The next "Find Device" reports the version the update installed.
    b.form.Press(2);
    b.form.Press(0);
    ASSERT_EQ(b.f.AbortFlag, Abort::None);
    EXPECT_EQ(b.f.InstalledVersion, b.f.ImageVersion);
}

std::vector<FlashRun> EveryFlashableType()
{
    std::vector<FlashRun> runs;
    for (const auto& row : DeviceTypeRows())
        if (row.deviceType != 301 && row.deviceType != 302)
            runs.push_back({row.key, BoxKind::DeviceProgrammer});
    // Each family once more over the other two boxes.
    for (std::uint8_t type : {1, 9, 12, 17, 32})
    {
        runs.push_back({type, BoxKind::TelemetryStation});
        runs.push_back({type, BoxKind::SerialLink});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FlashEveryType, ::testing::ValuesIn(EveryFlashableType()),
                         [](const auto& info)
                         {
                             return "Type" + std::to_string(info.param.type) + "_" +
                                    std::to_string(static_cast<int>(info.param.box));
                         });

// The frames of a flash with the purges between them; runs of one command collapsed into
// "WM x82 32..356".
std::vector<std::string> CollapsedStory(const SimulatedUpdater& b)
{
    std::vector<std::string> out;
    const std::vector<std::string> all = b.LinkStory();
    for (std::size_t i = 0; i < all.size();)
    {
        std::size_t j = i;
        const std::string cmd = all[i].substr(0, 2);
        // A run ends where its addresses go back.
        const auto address = [&](std::size_t k) { return std::stoi(all[k].substr(3)); };
        while (j < all.size() && all[j].substr(0, 2) == cmd && cmd != "EX" && cmd != "QR" &&
               cmd != "Pu" && (j == i || address(j) >= address(j - 1)))
            ++j;
        if (j - i > 4)
        {
            out.push_back(cmd + " x" + std::to_string(j - i) + " " + all[i].substr(3) + ".." +
                          all[j - 1].substr(3));
            i = j;
        }
        else
            out.push_back(all[i++]);
    }
    return out;
}

TEST(Flash, SendsEachSequencesFramesAndPurgesInOrder)
{
    auto story = [](std::uint8_t type, std::uint8_t version)
    {
        SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(type, version));
        EXPECT_TRUE(b.Start());
        b.form.Press(0);
        b.box.log.clear();
        b.form.Press(1);
        return CollapsedStory(b);
    };
    EXPECT_THAT(story(1, 0x17),
                ElementsAre("WM 4092", "RM 4092", "Purge", "WM x82 32..356", "RM x82 32..356", "EX",
                            "RM 4092", "WM x256 3072..4092", "RM x256 3072..4092", "EX", "QRV",
                            "Purge", "WM x768 0..3068",
                            // the lower block's read-back, and the upper block's once more
                            "RM x1024 0..4092"));
    EXPECT_THAT(story(9, 0x17),
                ElementsAre("RM x16 0..28", "WM 4092", "RM 4092", "Purge", "WM x120 2560..3036",
                            "RM x120 2560..3036", "EX", "RM 4092", "RM x6 16..28",
                            "WM x256 3072..4092", "RM x256 3072..4092", "WM x508 16..2044",
                            "RM x508 16..2044", "EX", "WM x256 2048..3068",
                            // the last range's read-back and the first's once more, then words
                            // 0 to 2047 once more
                            "RM x512 2048..4092", "RM x512 0..2044"));
    {
        // The seven reads after the hand-over: the marker, then each device word twice.
        SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(9, 0x17));
        ASSERT_TRUE(b.Start());
        b.FindAndFlash();
        const auto frames = b.FrameSummary();
        const std::vector<std::string> words{"EX",    "RM 4092", "RM 16", "RM 16",
                                             "RM 24", "RM 24",   "RM 28", "RM 28"};
        EXPECT_NE(std::search(frames.begin(), frames.end(), words.begin(), words.end()),
                  frames.end());
    }
    // The bytes below the range are read before it, each frame twice (taken only when read the
    // same twice), and once again after it.
    EXPECT_THAT(story(12, 0x17),
                ElementsAre("Purge", "RM x384 0..3056", "WM x80 3072..8128", "Purge",
                            "RM x320 3072..8176", "Purge", "RM x192 0..3056"));
    EXPECT_THAT(story(17, 0x17),
                ElementsAre("Purge", "RM x384 0..3056", "WM x208 3072..16320", "Purge",
                            "RM x832 3072..16368", "Purge", "RM x192 0..3056"));
    EXPECT_THAT(story(32, 0x18),
                ElementsAre("Purge", "RM x256 0..2032", "WM x224 2048..16320", "Purge",
                            "RM x896 2048..16368", "Purge", "RM x128 0..2032"));
    // The low range follows its hand-over without a purge; its read-back has one; then the main
    // range is read back once more.
    EXPECT_THAT(story(32, 0x17),
                ElementsAre("Purge", "RM x32 0..240", "WM x224 2048..16320", "Purge",
                            "RM x896 2048..16368", "EX 14848", "WM x28 256..1984", "Purge",
                            "RM x112 256..2032", "Purge", "RM x896 2048..16368", "Purge",
                            "RM x16 0..240", "EX 336"));
    EXPECT_THAT(story(48, 0x10),
                ElementsAre("Purge", "RM x256 0..2032", "WM x224 2048..16320", "Purge",
                            "RM x896 2048..16368", "Purge", "RM x128 0..2032"));
}

TEST(Flash, AFailingPurgeDoesNotStopAnyFamily)
{
    for (std::uint8_t type : {1, 9, 12, 32})
    {
        SCOPED_TRACE(int(type));
        SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(type));
        ASSERT_TRUE(b.Start());
        b.form.Press(0);
        ASSERT_EQ(b.f.AbortFlag, Abort::None);
        b.box.forced["Purge"] = {FT_IO_ERROR};
        b.form.Press(1);
        EXPECT_TRUE(b.ui.messages.empty());
        EXPECT_EQ(b.ui.statusText, "Flash Complete!");
        EXPECT_FALSE(b.box.Calls("Purge").empty());
    }
}

// At the first frame of every family the window shows the flashing state, and the progress
// maximum is already set.
TEST(Flash, TheFlashingStateAndTheMaximumStandBeforeTheFirstFrame)
{
    const std::pair<std::uint8_t, int> families[] = {
        {1, 2468}, {9, 3048}, {12, 10240}, {3, 10240}, {17, 26624}, {32, 28672}, {48, 28672}};
    for (const auto& [type, maximum] : families)
    {
        SCOPED_TRACE(int(type));
        SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(type));
        ASSERT_TRUE(b.Start());
        b.form.Press(0);
        b.ui.progressMaximum = -1;
        bool seen = false;
        b.Device().faults.hook = [&](Exchange&)
        {
            if (seen) return;
            seen = true;
            EXPECT_EQ(b.ui.statusText, "Flashing device...");
            EXPECT_TRUE(b.ui.progressVisible);
            EXPECT_EQ(b.ui.progressValue, 0);
            EXPECT_TRUE(b.ui.ShownButtons().empty());
            EXPECT_EQ(b.ui.progressMaximum, maximum);
        };
        b.form.Press(1);
        EXPECT_TRUE(seen);
        EXPECT_EQ(b.ui.statusText, "Flash Complete!");
    }
}

// The loader images go to the device exactly as the program carries them: 82 blocks of image 1
// from word 32, 120 blocks of image 2 from word 2560.
TEST(Flash, TheLoaderImagesAreSentAsStored)
{
    for (const auto& [type, id, start] : {std::tuple{1, 1, 32}, std::tuple{9, 2, 2560}})
    {
        SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(static_cast<std::uint8_t>(type)));
        ASSERT_TRUE(b.Start());
        b.form.Press(0);
        b.box.log.clear();
        b.form.Press(1);
        const auto loader = b.store.Jpg(id);
        ASSERT_TRUE(loader.has_value());
        std::vector<std::uint8_t> sent;
        for (const auto& frame : b.box.Frames())
        {
            const int address = frame.size() == 13 ? frame[2] | (frame[3] << 8) : -1;
            const int end = start + static_cast<int>(loader->size()) / 2; // 4 words a block
            if (frame[0] == 'W' && address >= start && address < end &&
                sent.size() < loader->size())
                sent.insert(sent.end(), frame.begin() + 4, frame.begin() + 12);
        }
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), loader->begin(), loader->end()))
            << "image " << id;
    }
}

TEST(Flash, Type105KeepsTheDevicesOwnBytesWhateverTheImageHolds)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(10));
    ASSERT_TRUE(b.Start());
    auto& memory = b.Device().memory;
    for (int i = 48; i < 64; ++i) memory[i] = static_cast<std::uint8_t>(0xC0 + i);
    const auto before = memory;
    b.FindAndFlash();
    ASSERT_EQ(b.ui.statusText, "Flash Complete!");
    EXPECT_EQ(memory[32], before[32]);
    for (int i = 48; i < 64; ++i) EXPECT_EQ(memory[i], before[i]) << i;
    // Its type byte is its own, so it still finds itself as an Orix-B receiver.
    b.form.Press(3);
    b.form.Press(0);
    EXPECT_EQ(b.ui.deviceName, "6 channel Orix-B receiver");
}

// --- failures ---

// A change to the exchanges that match: command letters, address (-1 any), and which of the
// matching exchanges (from the first, `count` of them; -1 all).
struct Fault
{
    std::string command;
    int address = -1;
    int first = 1;
    int count = -1;
    std::function<void(Exchange&)> change;
};

void Arm(SimulatedUpdater& b, std::vector<Fault> faults)
{
    auto seen = std::make_shared<std::vector<int>>(faults.size(), 0);
    b.Device().faults.hook = [faults, seen](Exchange& ex)
    {
        for (std::size_t i = 0; i < faults.size(); ++i)
        {
            const Fault& f = faults[i];
            if (ex.command != f.command || (f.address >= 0 && ex.address != f.address)) continue;
            const int n = ++(*seen)[i];
            if (n >= f.first && (f.count < 0 || n < f.first + f.count)) f.change(ex);
        }
    };
}

const auto kRefuse = [](Exchange& ex) { ex.reply[2] = 0x00, ex.store = false; };
const auto kLose = [](Exchange& ex) { ex.reply.clear(); };
const auto kWrongData = [](Exchange& ex) { ex.reply[3] ^= 0x01; };
const auto kWrongSum = [](Exchange& ex) { ex.reply[ex.reply.size() - 2] ^= 0x01; };
const auto kLowerLetters = [](Exchange& ex)
{ ex.reply[0] = static_cast<std::uint8_t>(ex.reply[0] | 0x20); };

struct FailureCase
{
    const char* name;
    std::uint8_t type;
    std::uint8_t version;
    std::vector<Fault> faults;
    Message message;
    std::string lastFrame; // the last frame sent: nothing follows the failure
};

const Message kCommunication{"Communication Failure!",
                             "Check TPR/Telemetry Station for proper connection."};
const Message kCannotFlash{"Write Failure!", "This device can not be flashed!"};
const Message kLoaderWrite{"Write Failure!",
                           "Device write error!  Device can not be flashed - data is corrupted!"};
const Message kLoaderCommunication{"Write Failure!",
                                   "Device communication error - Corruption possible!"};
const Message kWrite{"Write Failure!", "Device write error!  Data is corrupted!"};
const Message kUpdate{"Update Failure!", "Device communication error - Corruption possible!"};
const Message kVerify{"Read Failure!", "Device verify error!  Data is corrupted!"};

class FlashFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(FlashFailure, ShowsItsMessageOnceStopsAndReturnsToIdle)
{
    const auto& c = GetParam();
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(c.type, c.version));
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    ASSERT_EQ(b.f.AbortFlag, Abort::None);
    Arm(b, c.faults);
    b.form.Press(1);

    EXPECT_THAT(b.ui.messages, ElementsAre(c.message));
    EXPECT_NE(b.f.AbortFlag, Abort::None);
    EXPECT_EQ(b.FrameSummary().back(), c.lastFrame);
    // Idle again.
    EXPECT_THAT(b.ui.ShownButtons(), ElementsAre(0));
    EXPECT_EQ(b.ui.statusText, "Put device in programming mode and click button below");
    EXPECT_EQ(b.ui.deviceName, "");
    EXPECT_EQ(b.ui.picture, 100);
    EXPECT_FALSE(b.ui.progressVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, FlashFailure,
    ::testing::Values(
        // Loader preparation.
        FailureCase{"MarkerNotAcknowledged",
                    1,
                    0x17,
                    {{"WM", 4092, 1, 1, kRefuse}},
                    kCommunication,
                    "WM 4092"},
        FailureCase{"MarkerLost", 1, 0x17, {{"WM", 4092, 1, 1, kLose}}, kCommunication, "WM 4092"},
        FailureCase{
            "MarkerChecksum", 1, 0x17, {{"RM", 4092, 1, 1, kWrongSum}}, kCannotFlash, "RM 4092"},
        FailureCase{
            "MarkerByte", 9, 0x17, {{"RM", 4092, 1, 1, kWrongData}}, kCannotFlash, "RM 4092"},
        FailureCase{
            "LoaderWriteGivesUp", 1, 0x17, {{"WM", 100, 1, 50, kRefuse}}, kLoaderWrite, "WM 100"},
        FailureCase{"LoaderVerifyGivesUp",
                    9,
                    0x17,
                    {{"RM", 3000, 1, 50, kWrongData}},
                    kLoaderWrite,
                    "RM 3000"},
        FailureCase{"LoaderHandOverLetters",
                    1,
                    0x17,
                    {{"EX", -1, 1, 1, kLowerLetters}},
                    kLoaderCommunication,
                    "EX"},
        FailureCase{"MarkerGoneAfterHandOver",
                    1,
                    0x17,
                    {{"RM", 4092, 2, 1, kWrongData}},
                    kLoaderCommunication,
                    "RM 4092"},
        // Default family.
        FailureCase{"UpperVerifyGivesUp", 1, 0x17, {{"RM", 3500, 1, 50, kLose}}, kWrite, "RM 3500"},
        FailureCase{"UpperHandOverLetters",
                    1,
                    0x17,
                    {{"EX", -1, 2, 1, kLowerLetters}},
                    kLoaderCommunication,
                    "EX"},
        FailureCase{"UpperQrvShort",
                    1,
                    0x17,
                    {{"QRV", -1, 1, 1, [](Exchange& ex) { ex.reply[2] = 'X'; }}},
                    kLoaderCommunication,
                    "QRV"},
        FailureCase{"LowerWriteGivesUp", 128, 0x17, {{"WM", 0, 1, 50, kRefuse}}, kWrite, "WM 0"},
        // The upper block read back once more after the lower block.
        FailureCase{"UpperReadBackOnceMoreGivesUp",
                    1,
                    0x17,
                    {{"RM", 3500, 2, 50, kWrongData}},
                    kWrite,
                    "RM 3500"},
        FailureCase{"UpperVerifyChecksumAlone",
                    1,
                    0x17,
                    {{"RM", 3500, 1, 50, kWrongSum}},
                    kWrite,
                    "RM 3500"},
        FailureCase{"LowerVerifyLettersAlone",
                    200,
                    0x17,
                    {{"RM", 3000, 1, 50, kLowerLetters}},
                    kWrite,
                    "RM 3000"},
        // Device type 105: each kept word is read twice before anything is written (the first
        // and second reads of its address), and twice after the loader (the third and fourth).
        FailureCase{"Type105WordChecksum",
                    9,
                    0x17,
                    {{"RM", 24, 3, 1, kWrongSum}},
                    kLoaderCommunication,
                    "RM 24"},
        FailureCase{"Type105WordLetters",
                    9,
                    0x17,
                    {{"RM", 16, 3, 1, kLowerLetters}},
                    kLoaderCommunication,
                    "RM 16"},
        FailureCase{
            "Type105WordLost", 9, 0x17, {{"RM", 28, 3, 1, kLose}}, kLoaderCommunication, "RM 28"},
        // Two errors in the same bit of a data byte and the checksum pass the checksum; the
        // second read of the word tells them.
        FailureCase{"Type105WordCompensatingErrors",
                    9,
                    0x17,
                    {{"RM", 24, 3, 1,
                      [](Exchange& ex)
                      {
                          ex.reply[5] ^= 0x04;
                          ex.reply[10] ^= 0x04;
                      }}},
                    kLoaderCommunication,
                    "RM 24"},
        FailureCase{"Type105WordSecondReadLost",
                    9,
                    0x17,
                    {{"RM", 16, 4, 1, kLose}},
                    kLoaderCommunication,
                    "RM 16"},
        FailureCase{"Type105HandOver",
                    9,
                    0x17,
                    {{"EX", -1, 2, 1, kLowerLetters}},
                    kLoaderCommunication,
                    "EX"},
        // Words 0 to 15, read before anything is written, and read back at the end.
        FailureCase{"Type105OwnWordsGiveUp",
                    9,
                    0x17,
                    {{"RM", 8, 1, -1, kLose}},
                    kLoaderCommunication,
                    "RM 8"},
        FailureCase{"Type105OwnWordsReadBackGivesUp",
                    9,
                    0x17,
                    {{"RM", 4, 3, 50, kWrongData}},
                    kWrite,
                    "RM 4"},
        FailureCase{
            "Type105RangeTwoGivesUp", 9, 0x17, {{"WM", 16, 1, 50, kRefuse}}, kWrite, "WM 16"},
        FailureCase{"Type105RangeOneVerifyGivesUp",
                    10,
                    0x17,
                    {{"RM", 3500, 1, 50, kWrongData}},
                    kWrite,
                    "RM 3500"},
        // Single range.
        FailureCase{"WriteRefused", 12, 0x17, {{"WM", 3136, 1, 50, kRefuse}}, kWrite, "WM 3136"},
        FailureCase{"WriteLinkFails", 17, 0x17, {{"WM", 3136, 1, 50, kLose}}, kUpdate, "WM 3136"},
        FailureCase{
            "VerifyWrongByte", 3, 0x17, {{"RM", 4000, 1, 50, kWrongData}}, kVerify, "RM 4000"},
        FailureCase{
            "VerifyLetters", 13, 0x17, {{"RM", 4000, 1, 50, kLowerLetters}}, kUpdate, "RM 4000"},
        // Expanders.
        FailureCase{"ExpanderMainWriteRefused",
                    48,
                    0x17,
                    {{"WM", 2048, 1, 50, kRefuse}},
                    kWrite,
                    "WM 2048"},
        FailureCase{
            "ExpanderMainVerifyLost", 32, 0x18, {{"RM", 2048, 1, 50, kLose}}, kUpdate, "RM 2048"},
        FailureCase{"ExpanderHandOverShort",
                    32,
                    0x17,
                    {{"EX", 14848, 1, 1, [](Exchange& ex) { ex.reply.resize(1); }}},
                    kUpdate,
                    "EX 14848"},
        FailureCase{
            "ExpanderLowWriteRefused", 32, 0x17, {{"WM", 256, 1, 50, kRefuse}}, kWrite, "WM 256"},
        FailureCase{
            "ExpanderLowVerifyWrong", 32, 0x17, {{"RM", 512, 1, 50, kWrongSum}}, kVerify, "RM 512"},
        FailureCase{"ExpanderMainReadBackOnceMoreGivesUp",
                    32,
                    0x17,
                    {{"RM", 4000, 2, 50, kWrongData}},
                    kVerify,
                    "RM 4000"},
        FailureCase{"ExpanderLastHandOver",
                    32,
                    0x17,
                    {{"EX", 336, 1, 1, kLowerLetters}},
                    kUpdate,
                    "EX 336"}),
    [](const auto& info) { return std::string(info.param.name); });

// Type 105's reads of its words 0 to 15 are tried again after a lost or garbled reply, and the
// words read are the ones the device keeps.
TEST(Flash, Type105OwnWordsAreReadAgainAfterAFailedRead)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(9, 0x17));
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    ASSERT_EQ(b.f.AbortFlag, Abort::None);
    const auto before = b.Device().memory;
    Arm(b, {{"RM", 0, 1, 1, kLose}, {"RM", 8, 2, 1, kWrongData}});
    b.box.log.clear();
    b.form.Press(1);
    EXPECT_TRUE(b.ui.messages.empty());
    EXPECT_EQ(b.ui.statusText, "Flash Complete!");
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 32, b.Device().memory.begin()));
    // Word 0's first read lost, then read twice; word 8's second read differs, then both again.
    const auto frames = b.FrameSummary();
    EXPECT_THAT(std::vector(frames.begin(), frames.begin() + 20),
                ElementsAre("RM 0", "RM 0", "RM 0", "RM 4", "RM 4", "RM 8", "RM 8", "RM 8", "RM 8",
                            "RM 12", "RM 12", "RM 16", "RM 16", "RM 20", "RM 20", "RM 24", "RM 24",
                            "RM 28", "RM 28", "WM 4092"));
}

// One bit flipped in a data byte and the same bit in the checksum cancel out: a reply of the
// bytes read before the first write would be taken with a wrong byte, and the read-back after
// the last write would then fail a device that holds exactly the right bytes ("Data is
// corrupted!"). Those bytes are taken only when read the same twice: the pair costs an attempt.
TEST(Flash, ACompensatingPairInTheBytesTakenBeforeTheFirstWriteCostsAnAttemptNotTheFlash)
{
    // A single-range receiver (bytes 0 to 3071 taken) and an expander on 1.7 (bytes 0 to 255).
    for (std::uint8_t type : {12, 32})
    {
        SCOPED_TRACE(int(type));
        const DeviceSetup setup = DeviceFor(type, 0x17);
        SimulatedUpdater b(BoxKind::DeviceProgrammer, setup);
        ASSERT_TRUE(b.Start());
        const auto before = b.Device().memory;
        b.form.Press(0);
        ASSERT_EQ(b.f.AbortFlag, Abort::None);
        // The first read of the frame at byte 16: its sixth data byte and the checksum, bit 2.
        Arm(b, {{"RM", 16, 1, 1,
                 [](Exchange& ex)
                 {
                     ex.reply.at(2 + 5) ^= 0x04;
                     ex.reply.at(ex.reply.size() - 2) ^= 0x04;
                 }}});
        b.box.log.clear();
        b.form.Press(1);
        EXPECT_TRUE(b.ui.messages.empty()) << b.ui.messages.front().text;
        EXPECT_EQ(b.ui.statusText, "Flash Complete!");
        EXPECT_TRUE(b.Device().memory == Expected(b, before, setup).memory);
        // The garbled reply and the good one differ; both are read again.
        const auto frames = b.FrameSummary();
        EXPECT_THAT(std::vector(frames.begin(), frames.begin() + 6),
                    ElementsAre("RM 0", "RM 0", "RM 16", "RM 16", "RM 16", "RM 16"));
    }
}

TEST(Flash, BudgetIsSpreadOverBlocksAndTheFiftiethFailureEndsTheCall)
{
    // 49 refused writes spread over many blocks of one call: the flash still completes.
    SimulatedUpdater ok(BoxKind::DeviceProgrammer, DeviceFor(1));
    ASSERT_TRUE(ok.Start());
    ok.form.Press(0);
    Arm(ok, {{"WM", -1, 200, 49,
              [](Exchange& ex)
              {
                  if (ex.address % 8 == 0) ex.reply[2] = 0x00, ex.store = false;
              }}});
    ok.form.Press(1);
    EXPECT_EQ(ok.ui.statusText, "Flash Complete!");

    // One more, each on a different block of the lower range: the call gives up.
    SimulatedUpdater fail(BoxKind::DeviceProgrammer, DeviceFor(1));
    ASSERT_TRUE(fail.Start());
    fail.form.Press(0);
    std::set<int> refused;
    Arm(fail, {{"WM", -1, 1, -1,
                [&refused](Exchange& ex)
                {
                    if (ex.address >= 400 && ex.address < 3072 && ex.address % 40 == 0 &&
                        refused.insert(ex.address).second)
                        ex.reply[2] = 0x00, ex.store = false;
                }}});
    fail.form.Press(1);
    EXPECT_THAT(fail.ui.messages, ElementsAre(kWrite));
    EXPECT_EQ(refused.size(), 50u);
}

TEST(Flash, TheMarkerAfterTheHandOverIsCheckedWithoutItsChecksum)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(1));
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    Arm(b, {{"RM", 4092, 2, 1, kWrongSum}});
    b.form.Press(1);
    EXPECT_TRUE(b.ui.messages.empty());
    EXPECT_EQ(b.ui.statusText, "Flash Complete!");
}

TEST(Flash, AFailedImageLoadEndsTheRunSilentlyBeforeAnyFrame)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(12));
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    b.f.DeviceType = 301; // a device type the program carries no image for
    b.box.log.clear();
    b.form.Press(1);
    EXPECT_TRUE(b.ui.messages.empty());
    EXPECT_TRUE(b.box.Frames().empty());
    EXPECT_THAT(b.ui.ShownButtons(), ElementsAre(0));
}

TEST(Flash, AFailedImageLoadInTheSingleRangeBranchSendsNothing)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(12));
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    b.f.ImageWords = 8192; // asks 65536 stored bytes of a 32768-byte resource
    b.box.log.clear();
    b.form.Press(1);
    EXPECT_TRUE(b.ui.messages.empty());
    EXPECT_TRUE(b.box.Frames().empty());
    EXPECT_TRUE(b.box.Calls("Purge").empty());
    EXPECT_THAT(b.ui.ShownButtons(), ElementsAre(0));
}

// The built-in data as the build left it, except one image damaged in one byte (as a
// damaged program file or a bad memory page would leave it).
struct DamagedImages : ImageStore
{
    BuiltInImages builtIn;
    int id;
    std::vector<std::uint8_t> damaged;

    explicit DamagedImages(int damagedId) : id(damagedId)
    {
        const auto stored = *builtIn.Jpg(id);
        damaged.assign(stored.begin(), stored.end());
        // Loader byte 200, or firmware image byte 200 (four stored bytes per image byte): far
        // from the version that Find Device reads, so that Find Device still succeeds.
        damaged[id <= 2 ? 200 : 4 * 200] ^= 0x10;
    }
    std::optional<ByteView> Jpg(int i) const override
    {
        return i == id ? ByteView(damaged) : builtIn.Jpg(i);
    }
    std::optional<Sha256Digest> JpgDigest(int i) const override { return builtIn.JpgDigest(i); }
    std::optional<ByteView> Bitmap(int i) const override { return builtIn.Bitmap(i); }
    std::optional<ByteView> Icon(int size) const override { return builtIn.Icon(size); }
};

// A damaged loader or firmware image is refused before the first frame of "Flash Device": the
// device keeps every byte it had, and the window says why and returns to the start.
TEST(Flash, ADamagedBuiltInImageIsRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        std::uint8_t type;
        int damagedId;
    };
    for (const Case c : {Case{0, 1}, Case{0, 102}, Case{9, 2}, Case{9, 105}, Case{12, 106},
                         Case{17, 107}, Case{32, 300}, Case{48, 400}, Case{128, 200}})
    {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", image " + std::to_string(c.damagedId));
        const DamagedImages images(c.damagedId);
        SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(c.type), &images);
        ASSERT_TRUE(b.Start());
        b.form.Press(0);
        ASSERT_EQ(b.f.AbortFlag, Abort::None);
        const auto before = b.Device().memory;
        b.box.log.clear();
        b.form.Press(1);
        EXPECT_THAT(b.ui.messages, ElementsAre(Message{"Update Failure!",
                                                       "The firmware built into this program "
                                                       "is damaged!  Install the program again."}));
        EXPECT_TRUE(b.box.Frames().empty());
        EXPECT_TRUE(b.Device().memory == before);
        EXPECT_NE(b.ui.statusText, "Flash Complete!");
        EXPECT_THAT(b.ui.ShownButtons(), ElementsAre(0));
    }
}

// The image in memory changes during the flash (a bad memory page): the device receives the
// changed bytes and they pass their read-back against themselves, but the flash does not
// complete, because the image is compared with its digest once more at the end.
TEST(Flash, AnImageChangedInMemoryDuringTheFlashDoesNotComplete)
{
    // Before the write that carries the image byte in each family's last written range.
    struct Case
    {
        int type, atWrite, byte;
    };
    for (const auto& [type, atWrite, byte] :
         {Case{0, 400, 4000}, Case{9, 400, 4000}, Case{12, 60, 8000}, Case{32, 50, 8000}})
    {
        SCOPED_TRACE("type " + std::to_string(type));
        SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(static_cast<std::uint8_t>(type)));
        ASSERT_TRUE(b.Start());
        b.form.Press(0);
        ASSERT_EQ(b.f.AbortFlag, Abort::None);
        int writes = 0;
        b.Device().faults.hook = [&](Exchange& ex)
        {
            if (ex.command == "WM" && ++writes == atWrite) b.f.ImageData[byte] ^= 0x01;
        };
        b.form.Press(1);
        EXPECT_THAT(b.ui.messages, ElementsAre(Message{"Update Failure!",
                                                       "The firmware built into this program is "
                                                       "damaged!  Install the program again."}));
        EXPECT_NE(b.ui.statusText, "Flash Complete!");
    }
}

// The bytes about to be written are checked again where they are made: an image that no longer
// matches by then (memory gone bad during the flash) stops the flash with the same message.
TEST(Flash, TheImageIsCheckedAgainWhereItIsUnscrambledAndWhereTheLoaderIsTaken)
{
    MemoryImageStore images;
    const BuiltInImages builtIn;
    for (int id : {1, 102})
    {
        const auto stored = *builtIn.Jpg(id);
        images.jpg[id].assign(stored.begin(), stored.end());
        images.jpgDigest[id] = *builtIn.JpgDigest(id);
    }
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(0), &images);
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    ASSERT_EQ(b.f.AbortFlag, Abort::None);

    images.jpg[102][4] ^= 1; // after Find Device: unscrambling sees it
    UnscrambleImageToWrite(b.f);
    EXPECT_EQ(b.f.AbortFlag, Abort::Failed);
    images.jpg[102][4] ^= 1;
    UnscrambleImageToWrite(b.f);
    EXPECT_EQ(b.f.AbortFlag, Abort::None);

    images.jpg[1][0] ^= 1;
    b.f.AbortFlag = Abort::None;
    InstallLoader(b.f);
    EXPECT_EQ(b.f.AbortFlag, Abort::Failed);
    const Message damaged{
        "Update Failure!",
        "The firmware built into this program is damaged!  Install the program again."};
    EXPECT_THAT(b.ui.messages, ElementsAre(damaged, damaged));
}

// A reply that arrives after its read gave up costs an attempt or two, not the flash: the range
// loops discard what came late before they send a frame again. In a block range and a byte
// range, while writing and while reading back, on a box with and without the echo.
TEST(Flash, ALateReplyCostsAnAttemptNotTheFlash)
{
    struct LateCase
    {
        std::uint8_t type;
        BoxKind box;
        std::string command;
        int address;
    };
    const LateCase cases[] = {
        {1, BoxKind::DeviceProgrammer, "WM", 1000},  {1, BoxKind::DeviceProgrammer, "RM", 1000},
        {1, BoxKind::SerialLink, "WM", 1000},        {1, BoxKind::SerialLink, "RM", 1000},
        {12, BoxKind::DeviceProgrammer, "WM", 4096}, {12, BoxKind::DeviceProgrammer, "RM", 4096},
        {12, BoxKind::SerialLink, "WM", 4096},       {12, BoxKind::SerialLink, "RM", 4096},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + BoxName(c.box) + " " + c.command);
        const DeviceSetup setup = DeviceFor(c.type);
        SimulatedUpdater b(c.box, setup);
        ASSERT_TRUE(b.Start());
        const auto before = b.Device().memory;
        b.form.Press(0);
        const std::size_t identification = b.box.Frames().size();
        Arm(b, {{c.command, c.address, 1, 1,
                 [](Exchange& ex)
                 {
                     ex.splitAt = 0;
                     ex.splitDelayUs = 300'000; // the read gives up after 250 ms
                 }}});
        b.form.Press(1);
        EXPECT_TRUE(b.ui.messages.empty()) << b.ui.messages.front().text;
        EXPECT_EQ(b.ui.statusText, "Flash Complete!");
        const Outcome want = Expected(b, before, setup);
        EXPECT_TRUE(b.Device().memory == want.memory);
        const auto extra = b.box.Frames().size() - identification - want.frames;
        EXPECT_GE(extra, 1u);
        EXPECT_LE(extra, 2u) << "attempts spent on one late reply";
    }
}

TEST(Flash, UnpluggedMidwayFailsWithTheStagesMessage)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(1));
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    b.box.unplugAfterExchanges = 1500; // inside the lower range
    b.form.Press(1);
    EXPECT_THAT(b.ui.messages, ElementsAre(kWrite));
    EXPECT_THAT(b.ui.ShownButtons(), ElementsAre(0));
}

// Whatever goes wrong on the way, "Flash Complete!" means the device holds the image.
TEST(Flash, NeverCompletesUnlessTheDeviceHoldsTheImage)
{
    using sim::FaultKind;
    for (std::uint8_t type : {1, 9, 12, 32})
        for (std::uint32_t seed = 1; seed <= 3; ++seed)
        {
            SCOPED_TRACE(std::to_string(type) + " seed " + std::to_string(seed));
            const DeviceSetup setup = DeviceFor(type);
            SimulatedUpdater b(BoxKind::DeviceProgrammer, setup);
            ASSERT_TRUE(b.Start());
            const auto before = b.Device().memory;
            b.form.Press(0);
            ASSERT_EQ(b.f.AbortFlag, Abort::None);
            sim::FaultPlan plan;
            plan.rate = 0.02;
            plan.seed = seed;
            plan.kinds = {FaultKind::NoReply,   FaultKind::ShortReply,    FaultKind::SplitReply,
                          FaultKind::WrongByte, FaultKind::WrongChecksum, FaultKind::RefusedWrite};
            b.Device().SetFaults(plan);
            b.form.Press(1);
            if (b.ui.statusText == "Flash Complete!")
                EXPECT_TRUE(b.Device().memory == Expected(b, before, setup).memory);
            else
                EXPECT_EQ(b.ui.messages.size(), 1u);
        }
}

// Closing the window while a flash runs: the link closes at once, and from then on no driver
// call is made; the action fails at its next exchange and unwinds.
TEST(Flash, ClosingTheWindowDuringAFlashStopsAllDriverCalls)
{
    SimulatedUpdater b(BoxKind::DeviceProgrammer, DeviceFor(1));
    ASSERT_TRUE(b.Start());
    b.form.Press(0);
    int yields = 0;
    std::size_t logAtClose = 0;
    b.ui.onYield = [&]
    {
        if (++yields == 300)
        {
            b.form.ShutDown();
            logAtClose = b.box.log.size();
        }
    };
    b.form.Press(1);
    EXPECT_EQ(b.box.log.size(), logAtClose) << "a driver call after the link closed";
    EXPECT_EQ(b.box.log.at(logAtClose - 1).name, "Close");
    EXPECT_NE(b.f.AbortFlag, Abort::None);
    EXPECT_FALSE(b.Device().memory == Expected(b, b.Device().memory, DeviceFor(1)).memory &&
                 b.ui.statusText == "Flash Complete!");
}

} // namespace
} // namespace updater
