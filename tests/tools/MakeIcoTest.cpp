#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace updater::tooltest
{
namespace
{

using Bytes = std::vector<std::uint8_t>;

const std::string kMakeIco = Quote(MAKE_ICO);
const fs::path kIcons = fs::path(BUILT_IN_DATA_DIR) / "icons";

void Append(Bytes& out, std::initializer_list<std::uint32_t> littleEndian16)
{
    for (std::uint32_t v : littleEndian16)
    {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
}

// The window icon's two PNG images, stored whole after a directory of two entries.
TEST(MakeIco, StoresEachPngWholeBehindItsDirectoryEntry)
{
    ScratchDir scratch;
    const auto run = RunTool(kMakeIco + " " + Quote(scratch / "updater.ico") + " " +
                                 Quote(kIcons / "16.png") + " " + Quote(kIcons / "32.png"),
                             scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Bytes small = ReadBytes(kIcons / "16.png");
    const Bytes large = ReadBytes(kIcons / "32.png");
    ASSERT_LT(small.size(), 0x10000u);
    ASSERT_LT(large.size(), 0x10000u);
    const auto size = [](const Bytes& b) { return static_cast<std::uint32_t>(b.size()); };
    Bytes expected = {0, 0, 1, 0, 2, 0}; // reserved, type 1 (icon), two images
    expected.insert(expected.end(), {16, 16, 0, 0, 1, 0, 32, 0}); // 16 x 16, 1 plane, 32 bits
    Append(expected, {size(small), 0, 6 + 2 * 16, 0});            // its bytes and where they are
    expected.insert(expected.end(), {32, 32, 0, 0, 1, 0, 32, 0});
    Append(expected, {size(large), 0, 6 + 2 * 16 + size(small), 0});
    expected.insert(expected.end(), small.begin(), small.end());
    expected.insert(expected.end(), large.begin(), large.end());
    EXPECT_EQ(ReadBytes(scratch / "updater.ico"), expected);
}

// A bad input stops it with a message naming the file, and nothing is written.
TEST(MakeIco, RefusesAnInputThatIsNoIconImage)
{
    ScratchDir scratch;
    WriteBytes(scratch / "text.png", Bytes(40, 'x'));
    Bytes wide = ReadBytes(kIcons / "32.png");
    wide[16 + 2] = 0x01; // IHDR width 32 -> 288
    WriteBytes(scratch / "wide.png", wide);

    const struct
    {
        const char* file;
        const char* message;
    } cases[] = {
        {"text.png", "text.png: not a PNG image"},
        {"wide.png", "wide.png: 288 x 32: an icon image is 1 to 256 pixels wide and high"},
        {"absent.png", "absent.png: cannot be read"},
    };
    for (const auto& c : cases)
    {
        const auto run = RunTool(kMakeIco + " " + Quote(scratch / "out.ico") + " " +
                                     Quote(kIcons / "16.png") + " " + Quote(scratch / c.file),
                                 scratch);
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(scratch / "out.ico")) << c.file;
    }
}

} // namespace
} // namespace updater::tooltest
