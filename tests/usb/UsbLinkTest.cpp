#include "link/LibFtdiD2xx.h"
#include "link/TPRModule.h"
#include "usb/EmulatedFtdi.h"

#include <gtest/gtest.h>

namespace updater::usb
{
namespace
{

TEST(UsbSmoke, Opens)
{
    EmulatedBus bus;
    ASSERT_TRUE(bus.Active());
    EmulatedChip& chip = bus.Add({.type = ChipType::FT232R, .product = "Talvora Device Programmer"});
    LibFtdiD2xx driver;
    TPRModule link(driver);
    link.OpenLink();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(link.AdapterKind, kDeviceProgrammer);
    for (auto r : chip.Requests())
        printf("%02x %02x %04x %04x\n", r.requestType, r.request, r.value, r.index);
    printf("baud %f\n", chip.ActualBaud());
    link.CloseLink();
}

} // namespace
} // namespace updater::usb
