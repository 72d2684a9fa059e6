#include "ToolRunner.h"

#include "images/BuiltInImages.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>

namespace updater::tooltest
{
namespace
{

std::set<std::string> FilesUnder(const fs::path& dir)
{
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir).string());
    return files;
}

// No clock, no machine and no unseeded randomness in the data: a second run writes what the
// build wrote.
TEST(MakeDemoData, WritesTheSameBytesEveryRun)
{
    if (!UPDATER_DEMO_DATA) GTEST_SKIP() << "product data is embedded, not the demonstration data";
    ScratchDir scratch;
    const auto run = RunTool(Quote(MAKE_DEMO_DATA) + " " + Quote(scratch / "data"), scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto files = FilesUnder(scratch / "data");
    EXPECT_EQ(files.size(), 24u + 20u + 2u);
    EXPECT_EQ(files, FilesUnder(BUILT_IN_DATA_DIR));
    for (const auto& f : files)
        EXPECT_EQ(ReadBytes(scratch / "data" / f), ReadBytes(fs::path(BUILT_IN_DATA_DIR) / f)) << f;
}

TEST(MakeDemoData, NamesTheDirectoryItCannotWrite)
{
    ScratchDir scratch;
    WriteBytes(scratch / "file", {1});
    const auto run =
        RunTool(Quote(MAKE_DEMO_DATA) + " " + Quote(scratch / "file" / "data"), scratch);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find((scratch / "file" / "data").string()), std::string::npos)
        << run.output;
}

// The embedded pictures and icons decode with the same library the window draws them with.
TEST(BuiltInPictures, DecodeAsImagesOfTheirSize)
{
    const BuiltInImages store;
    std::set<std::vector<std::uint8_t>> seen;
    for (int id : {100, 101, 102, 103, 104, 105, 201, 202, 203, 204,
                   205, 206, 207, 208, 209, 210, 211, 212, 300, 400})
    {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        const auto bmp = store.Bitmap(id);
        ASSERT_TRUE(bmp.has_value());
        const QImage image = QImage::fromData(bmp->data(), static_cast<int>(bmp->size()), "BMP");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(160, 120));
        EXPECT_TRUE(seen.emplace(bmp->begin(), bmp->end()).second) << "same picture as another";
    }
    for (int size : {16, 32})
    {
        SCOPED_TRACE("icon " + std::to_string(size));
        const auto png = store.Icon(size);
        ASSERT_TRUE(png.has_value());
        const QImage image = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size, size));
        if (UPDATER_DEMO_DATA)
        {
            EXPECT_EQ(image.colorCount(), 16);
            EXPECT_TRUE(image.hasAlphaChannel());
        }
    }
}

} // namespace
} // namespace updater::tooltest
