// The resources updater.exe carries on Windows (frontend/updater.rc.in), read back from this
// test program, which links the same resource object: the version Explorer shows and the icon.
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace updater
{
namespace
{

std::vector<char> OwnVersionInfo()
{
    const std::string self = ProgramFolder() + "\\test_windows_resources.exe";
    DWORD ignored = 0;
    std::vector<char> info(::GetFileVersionInfoSizeA(self.c_str(), &ignored));
    if (info.empty() ||
        !::GetFileVersionInfoA(self.c_str(), 0, static_cast<DWORD>(info.size()), info.data()))
        info.clear();
    return info;
}

std::string Value(std::vector<char>& info, const char* name)
{
    void* text = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueA(info.data(), path.c_str(), &text, &length) || length == 0) return "";
    return std::string(static_cast<const char*>(text), length - 1); // without the closing NUL
}

TEST(WindowsResources, VersionIsTheProgramsVersion)
{
    std::vector<char> info = OwnVersionInfo();
    ASSERT_FALSE(info.empty());
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(info.data(), "\\", &fixed, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* version = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(version->dwFileVersionMS, 0x00050008u); // 5.8
    EXPECT_EQ(version->dwFileVersionLS, 0u);
    EXPECT_EQ(version->dwProductVersionMS, 0x00050008u);
    EXPECT_EQ(version->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(Value(info, "ProductName"), "Updater");
    EXPECT_EQ(Value(info, "ProductVersion"), "5.8");
    EXPECT_EQ(Value(info, "FileVersion"), "5.8");
    EXPECT_EQ(Value(info, "CompanyName"), "Talvora");
    EXPECT_EQ(Value(info, "OriginalFilename"), "updater.exe");
}

TEST(WindowsResources, IconHasTheWindowIconsTwoSizes)
{
    // The icon group: a 6-byte header (reserved, type 1, count), then a 14-byte entry per image
    // whose last two bytes name the image's own icon resource.
    HRSRC group = ::FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));
    ASSERT_NE(group, nullptr);
    const auto* entries = static_cast<const std::uint8_t*>(::LoadResource(nullptr, group));
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(::SizeofResource(nullptr, group), 6u + 2 * 14u);
    EXPECT_EQ(entries[2] | entries[3] << 8, 1); // an icon
    ASSERT_EQ(entries[4] | entries[5] << 8, 2); // two images

    for (int i = 0; i < 2; ++i)
    {
        const std::uint8_t* entry = entries + 6 + 14 * i;
        const int size = i == 0 ? 16 : 32;
        EXPECT_EQ(entry[0], size); // width
        EXPECT_EQ(entry[1], size); // height
        // The image: a PNG of that size (its IHDR width and height are big-endian).
        HRSRC image = ::FindResourceA(nullptr, MAKEINTRESOURCEA(entry[12] | entry[13] << 8),
                                      MAKEINTRESOURCEA(3));
        ASSERT_NE(image, nullptr) << size;
        const auto* png = static_cast<const std::uint8_t*>(::LoadResource(nullptr, image));
        ASSERT_GE(::SizeofResource(nullptr, image), 24u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(png) + 1, 3), "PNG") << size;
        EXPECT_EQ(png[19], size);
        EXPECT_EQ(png[23], size);
    }
}

} // namespace
} // namespace updater
