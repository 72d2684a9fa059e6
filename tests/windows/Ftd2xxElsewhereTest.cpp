// ftd2xx.dll only in the working directory and on PATH: the product's search (the program's
// folder and the system folders) does not look there, so a DLL planted in either is never
// loaded, and without the library no box is found.
#include "ProgramFolder.h"

#include "link/BoxLink.h"
#include "link/SystemDriver.h"
#include "link/VendorD2xx.h"

#include <gtest/gtest.h>

namespace updater
{
namespace
{

class Ftd2xxElsewhere : public testing::Test
{
protected:
    void SetUp() override
    {
        // The build puts a complete stand-in there; it loads when named by its full path.
        ASSERT_TRUE(::SetCurrentDirectoryA(planted_.c_str()));
        const std::string path = planted_ + ";" + Getenv("PATH");
        ASSERT_TRUE(::SetEnvironmentVariableA("PATH", path.c_str()));
        ASSERT_NE(VendorD2xx::Load((planted_ + "\\ftd2xx.dll").c_str()), nullptr);
        ASSERT_EQ(LoadedPath("ftd2xx.dll"), ""); // and is unloaded again
    }

    static std::string Getenv(const char* name)
    {
        char value[32768] = {};
        return std::string(value, ::GetEnvironmentVariableA(name, value, sizeof value));
    }

    const std::string planted_ = ProgramFolder() + "\\planted";
};

TEST_F(Ftd2xxElsewhere, IsNotLoadedFromTheWorkingDirectoryOrPath)
{
    EXPECT_EQ(VendorD2xx::Load(), nullptr);
    EXPECT_EQ(VendorD2xx::Load("ftd2xx.dll"), nullptr);
    EXPECT_EQ(LoadedPath("ftd2xx.dll"), "");
}

TEST_F(Ftd2xxElsewhere, WithoutTheLibraryNoBoxIsFound)
{
    std::unique_ptr<D2xx> driver = OpenSystemDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Name(), "no ftd2xx.dll");

    BoxLink link(*driver);
    link.OpenLink();               // tries the three boxes
    EXPECT_EQ(link.LinkStatus, 2); // FT_DEVICE_NOT_FOUND
    EXPECT_EQ(link.Box, BoxKind::None);
    EXPECT_EQ(link.LinkHandle, nullptr);
    EXPECT_EQ(LoadedPath("ftd2xx.dll"), "");
}

} // namespace
} // namespace updater
