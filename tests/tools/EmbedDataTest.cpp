#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <functional>

namespace updater::tooltest
{
namespace
{

const std::string kEmbed = Quote(EMBED_DATA);

// The build's own run: same data, same source.
TEST(EmbedData, WritesTheSourceTheBuildCompiled)
{
    ScratchDir scratch;
    const auto run = RunTool(
        kEmbed + " " + Quote(BUILT_IN_DATA_DIR) + " " + Quote(scratch / "out.cpp"), scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadBytes(scratch / "out.cpp"), ReadBytes(BUILT_IN_DATA_SOURCE));
}

using Bytes = std::vector<std::uint8_t>;

void Poke32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Fault
{
    const char* file;
    std::function<void(const fs::path& dir)> spoil;
    const char* expected; // follows "<dir>/<file>: " in the message
};

void Edit(const fs::path& p, const std::function<void(Bytes&)>& change)
{
    Bytes b = ReadBytes(p);
    change(b);
    WriteBytes(p, b);
}

// Each fault in a copy of the embedded data stops embed-data with a message naming the file
// and the fault, and leaves the previous output as it was.
TEST(EmbedData, RejectsEachFaultyItemByName)
{
    const auto truncate = [](std::size_t bytes)
    { return [bytes](const fs::path& p) { Edit(p, [bytes](Bytes& b) { b.resize(bytes); }); }; };
    const auto remove = [](const fs::path& p) { fs::remove(p); };
    const auto field = [](std::size_t at, std::uint32_t v)
    { return [=](const fs::path& p) { Edit(p, [=](Bytes& b) { Poke32(b, at, v); }); }; };
    const Fault faults[] = {
        {"firmware/107.bin", truncate(65535), "is 65535 bytes, must be 65536"},
        {"firmware/1.bin", truncate(0), "is 0 bytes, must be 656"},
        {"firmware/2.bin", remove, "missing"},
        {"firmware/300.bin", [](const fs::path& p) { fs::remove(p), fs::create_directory(p); },
         "not a regular file"},
        {"firmware/212.bin", [](const fs::path& p) { Edit(p, [](Bytes& b) { b.push_back(0); }); },
         "is 32769 bytes, must be 32768"},
        {"pictures/209.bmp", remove, "missing"},
        {"pictures/400.bmp", truncate(57653), "size is 57653, must be 57654"},
        {"pictures/201.bmp", [](const fs::path& p) { Edit(p, [](Bytes& b) { b[0] = 'X'; }); },
         "does not start with 'BM'"},
        {"pictures/300.bmp", field(18, 161), "width is 161, must be 160"},
        {"pictures/102.bmp", field(22, 100), "height is 100, must be 120"},
        {"pictures/104.bmp", field(22, static_cast<std::uint32_t>(-120)), "top-down"},
        {"pictures/101.bmp", field(28, 32), "bits per pixel is 32, must be 24"},
        {"pictures/105.bmp", field(30, 1), "compression is 1, must be 0"},
        {"icons/16.png",
         [](const fs::path& p)
         { fs::copy_file(p.parent_path() / "32.png", p, fs::copy_options::overwrite_existing); },
         "is 32 x 32, must be 16 x 16"},
        {"icons/32.png", [](const fs::path& p) { Edit(p, [](Bytes& b) { b[1] = 'J'; }); },
         "no PNG signature"},
        {"icons/32.png", remove, "missing"},
    };
    for (const auto& fault : faults)
    {
        SCOPED_TRACE(std::string(fault.file) + ": " + fault.expected);
        ScratchDir scratch;
        const fs::path data = scratch / "data";
        fs::copy(BUILT_IN_DATA_DIR, data, fs::copy_options::recursive);
        fault.spoil(data / fault.file);
        WriteBytes(scratch / "out.cpp", {'o', 'l', 'd'});

        const auto run =
            RunTool(kEmbed + " " + Quote(data) + " " + Quote(scratch / "out.cpp"), scratch);
        EXPECT_NE(run.exitCode, 0);
        const std::string message = (data / fault.file).string() + ": ";
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(fault.expected, run.output.find(message)), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("1 problem(s)"), std::string::npos) << run.output;
        EXPECT_EQ(ReadBytes(scratch / "out.cpp"), (Bytes{'o', 'l', 'd'}));
    }
}

TEST(EmbedData, NamesEveryProblemAtOnce)
{
    ScratchDir scratch;
    const fs::path data = scratch / "data";
    fs::copy(BUILT_IN_DATA_DIR, data, fs::copy_options::recursive);
    fs::remove(data / "firmware/100.bin");
    fs::remove_all(data / "icons");
    const auto run =
        RunTool(kEmbed + " " + Quote(data) + " " + Quote(scratch / "out.cpp"), scratch);
    EXPECT_NE(run.exitCode, 0);
    for (const char* file : {"firmware/100.bin", "icons/16.png", "icons/32.png"})
        EXPECT_NE(run.output.find((data / file).string() + ": missing"), std::string::npos)
            << run.output;
    EXPECT_NE(run.output.find("3 problem(s)"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(scratch / "out.cpp"));
}

TEST(EmbedData, RefusesAMissingDirectoryAndAnUnwritableOutput)
{
    ScratchDir scratch;
    auto run = RunTool(kEmbed + " " + Quote(scratch / "nowhere") + " " + Quote(scratch / "out.cpp"),
                       scratch);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find((scratch / "nowhere").string() + ": no such product-data directory"),
              std::string::npos)
        << run.output;

    run = RunTool(kEmbed + " " + Quote(BUILT_IN_DATA_DIR) + " " + Quote(scratch / "no-dir/out.cpp"),
                  scratch);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("no-dir/out.cpp: cannot write the file"), std::string::npos)
        << run.output;

    run = RunTool(kEmbed + " " + Quote(BUILT_IN_DATA_DIR), scratch);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("usage: embed-data"), std::string::npos) << run.output;
}

} // namespace
} // namespace updater::tooltest
