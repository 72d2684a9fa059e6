#include "ToolRunner.h"

#include "images/BuiltInImages.h"
#include "images/FirmwareImage.h"
#include "tools/DemoFirmware.h"

#include <gtest/gtest.h>

namespace updater::tooltest
{
namespace
{

const std::string kPack = Quote(PACK_FIRMWARE);

std::vector<std::uint8_t> Pattern(std::size_t bytes)
{
    std::vector<std::uint8_t> v(bytes);
    for (std::size_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    return v;
}

// The tool with the seed the generator used gives exactly the stored bytes the build embedded.
TEST(PackFirmware, PacksEveryDemoImageToTheEmbeddedBytes)
{
    if (!UPDATER_DEMO_DATA) GTEST_SKIP() << "product data is embedded, not the demonstration data";
    ScratchDir scratch;
    const BuiltInImages store;
    for (const auto& f : demo::kDemoFirmware)
    {
        SCOPED_TRACE("image " + std::to_string(f.id));
        WriteBytes(scratch / "plain.bin", demo::MakeDemoPlainImage(f));
        const auto run = RunTool(kPack + " " + Quote(scratch / "plain.bin") + " " +
                                     Quote(scratch / "stored.bin") + " --seed " +
                                     std::to_string(demo::DemoPackSeed(f.id)),
                                 scratch);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto embedded = store.Jpg(f.id);
        ASSERT_TRUE(embedded.has_value());
        const auto stored = ReadBytes(scratch / "stored.bin");
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), embedded->begin(), embedded->end()));
    }
}

TEST(PackFirmware, OutputUnpacksToTheInputForBothSizesAndAnySeed)
{
    ScratchDir scratch;
    struct Case
    {
        std::size_t plainBytes;
        const char* seedArgs;
    };
    for (const Case c : {Case{8192, ""}, Case{16384, "--seed 0x1234ABCD"}, Case{8192, "--seed 0"},
                         Case{16384, "--seed 4294967295"}})
    {
        SCOPED_TRACE(std::to_string(c.plainBytes) + " " + c.seedArgs);
        const auto plain = Pattern(c.plainBytes);
        WriteBytes(scratch / "plain.bin", plain);
        const auto run = RunTool(kPack + " " + c.seedArgs + " " + Quote(scratch / "plain.bin") +
                                     " " + Quote(scratch / "stored.bin"),
                                 scratch);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        MemoryImageStore store;
        store.jpg[107] = ReadBytes(scratch / "stored.bin");
        ASSERT_EQ(store.jpg[107].size(), 4 * c.plainBytes);
        std::vector<std::uint8_t> resource, image;
        std::int16_t abort = 99;
        abort = UnscrambleImage(store, 107, static_cast<std::int32_t>(c.plainBytes / 2), resource,
                                image)
                    ? 0
                    : -1;
        EXPECT_EQ(abort, 0);
        EXPECT_EQ(image, plain);
    }
}

// Every refusal names what is wrong and leaves an existing output file as it was.
TEST(PackFirmware, RefusesBadInputWithoutTouchingTheOutput)
{
    ScratchDir scratch;
    const std::string plain = Quote(scratch / "plain.bin"),
                      shortPlain = Quote(scratch / "short.bin"),
                      stored = Quote(scratch / "stored.bin");
    WriteBytes(scratch / "plain.bin", Pattern(8192));
    WriteBytes(scratch / "short.bin", Pattern(8000));
    const std::vector<std::uint8_t> previous{'k', 'e', 'e', 'p'};
    struct Case
    {
        std::string args;
        std::string expected; // in the message
    };
    const Case cases[] = {
        {"", "usage: pack-firmware"},
        {plain, "usage: pack-firmware"},
        {shortPlain + " " + stored, "short.bin: a plain image must be 8192 bytes"},
        {shortPlain + " " + stored, "not 8000"},
        {Quote(scratch / "absent.bin") + " " + stored, "absent.bin: no such file"},
        {Quote(scratch.Path()) + " " + stored, "not a regular file"},
        {plain + " " + Quote(scratch / "no-dir" / "out.bin"), "no-dir/out.bin: cannot be written"},
        {plain + " " + stored + " --seed", "--seed needs a number"},
        {plain + " " + stored + " --seed 12ab", "--seed '12ab' is not a number"},
        {plain + " " + stored + " --seed 4294967296", "--seed '4294967296' is not a number"},
        {plain + " " + stored + " --seed -1", "--seed '-1' is not a number"},
        {plain + " " + stored + " --fast", "unknown option '--fast'"},
        {plain + " " + stored + " extra.bin", "expected a plain image and an output file"},
        {plain + " " + plain, "is the plain image itself"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("pack-firmware " + c.args);
        WriteBytes(scratch / "stored.bin", previous);
        const auto run = RunTool(kPack + " " + c.args, scratch);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_EQ(ReadBytes(scratch / "stored.bin"), previous);
        EXPECT_EQ(ReadBytes(scratch / "plain.bin"), Pattern(8192));
        EXPECT_FALSE(fs::exists(scratch / "stored.bin.tmp"));
    }
}

TEST(PackFirmware, HelpPrintsUsage)
{
    ScratchDir scratch;
    const auto run = RunTool(kPack + " --help", scratch);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("usage: pack-firmware <plain.bin> <stored.bin> [--seed N]"),
              std::string::npos)
        << run.output;
}

} // namespace
} // namespace updater::tooltest
