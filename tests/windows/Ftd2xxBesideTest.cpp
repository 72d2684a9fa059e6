// ftd2xx.dll in the program's own folder: the product's driver is the vendor library, found there
// by its bare name.
#include "ProgramFolder.h"

#include "link/SystemDriver.h"
#include "link/VendorD2xx.h"

#include <gtest/gtest.h>

namespace updater
{
namespace
{

TEST(Ftd2xxBesideTheProgram, IsLoadedFromTheProgramsFolderAndUsed)
{
    std::unique_ptr<D2xx> driver = OpenSystemDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Name(), "libftd2xx");
    EXPECT_EQ(LoadedPath("ftd2xx.dll"), ProgramFolder() + "\\ftd2xx.dll");
    EXPECT_EQ(driver->Location(), ProgramFolder() + "\\ftd2xx.dll"); // for the support log

    // The calls reach the stand-in, which opens only "Fake box" by description.
    FtHandle handle = nullptr;
    EXPECT_EQ(driver->OpenEx("Talvora Serial Link", FT_OPEN_BY_DESCRIPTION, &handle),
              FT_DEVICE_NOT_FOUND);
    ASSERT_EQ(driver->OpenEx("Fake box", FT_OPEN_BY_DESCRIPTION, &handle), FT_OK);
    EXPECT_EQ(driver->SetBaudRate(handle, 111111), FT_OK);
    EXPECT_EQ(driver->Close(handle), FT_OK);

    driver.reset();
    EXPECT_EQ(LoadedPath("ftd2xx.dll"), "");
}

} // namespace
} // namespace updater
