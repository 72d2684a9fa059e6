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
    // The icon group: a 6-byte header (reserved, type 1, count), then 14-byte entries.
    HRSRC group = ::FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));
    ASSERT_NE(group, nullptr);
    const auto* bytes =
        static_cast<const std::uint8_t*>(::LockResource(::LoadResource(nullptr, group)));
    ASSERT_NE(bytes, nullptr);
    ASSERT_GE(::SizeofResource(nullptr, group), 6u + 2 * 14u);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 1); // an icon
    ASSERT_EQ(bytes[4] | bytes[5] << 8, 2); // two images
    EXPECT_EQ(bytes[6], 16);                // 16 x 16
    EXPECT_EQ(bytes[6 + 14], 32);           // 32 x 32

    // Windows makes icons of both sizes from it.
    for (int size : {16, 32})
    {
        HANDLE icon = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON,
                                   size, size, 0);
        EXPECT_NE(icon, nullptr) << size;
        if (icon != nullptr) ::DestroyIcon(static_cast<HICON>(icon));
    }
}

} // namespace
} // namespace updater
