// Which driver opens the box (the vendor's library first, libftdi1 when it opens none of the
// three boxes), and what the program then says about the box: the driver that opened it, or
// the details of "Hardware Not Present" gathered across the drivers. On the simulated bench and
// the stand-in vendor library.
#include "link/DriverChoice.h"
#include "advice/BoxAdvice.h"
#include "link/VendorD2xx.h"
#include "sim/SimBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace updater
{
namespace
{

using ::testing::ElementsAre;

// A simulated box standing for one of the real drivers, by name.
struct NamedBox : sim::SimBox
{
    NamedBox(std::string n, BoxKind kind) : SimBox(kind), name(std::move(n)) {}
    std::string name;
    std::string Name() const override { return name; }
};

std::vector<std::string> OpenExTexts(const sim::SimBox& box)
{
    std::vector<std::string> texts;
    for (const auto& call : box.Calls("OpenEx")) texts.push_back(call.text);
    return texts;
}

struct Choice
{
    Choice(BoxKind vendorSees, BoxKind libftdiSees)
    {
        auto v = std::make_unique<NamedBox>("libftd2xx", vendorSees);
        auto l = std::make_unique<NamedBox>("libftdi1", libftdiSees);
        vendor = v.get();
        libftdi = l.get();
        std::vector<std::unique_ptr<D2xx>> drivers;
        drivers.push_back(std::move(v));
        drivers.push_back(std::move(l));
        choice = std::make_unique<DriverChoice>(std::move(drivers));
        link = std::make_unique<BoxLink>(*choice);
    }
    NamedBox* vendor;
    NamedBox* libftdi;
    std::unique_ptr<DriverChoice> choice;
    std::unique_ptr<BoxLink> link;
};

TEST(DriverChoice, TheVendorLibraryOpensTheBoxWhenItCanAndLibFtdiIsNotAsked)
{
    // The vendor's library sees only the Telemetry Station; libftdi1 would see the Device
    // Programmer, which comes first in the order, but the first driver's round decides.
    Choice c(BoxKind::TelemetryStation, BoxKind::DeviceProgrammer);
    c.link->OpenLink();
    EXPECT_EQ(c.link->LinkStatus, 0);
    EXPECT_EQ(c.link->Box, BoxKind::TelemetryStation);
    EXPECT_THAT(OpenExTexts(*c.vendor),
                ElementsAre("Talvora Device Programmer", "Talvora Telemetry Station"));
    EXPECT_TRUE(c.libftdi->log.empty());
    EXPECT_EQ(OpenedBoxLine(*c.link), "Talvora Telemetry Station opened with libftd2xx.");
}

TEST(DriverChoice, ABoxTheVendorLibraryCannotOpenIsOpenedByLibFtdi)
{
    // The box is bound to ftdi_sio: the vendor's library sees it but cannot open it.
    Choice c(BoxKind::SerialLink, BoxKind::SerialLink);
    c.vendor->refusal = DeviceAccess::KernelDriver;
    c.link->OpenLink();
    EXPECT_EQ(c.link->LinkStatus, 0);
    EXPECT_EQ(c.link->Box, BoxKind::SerialLink);
    EXPECT_THAT(OpenExTexts(*c.vendor),
                ElementsAre("Talvora Device Programmer", "Talvora Telemetry Station",
                            "Talvora Serial Link"));
    EXPECT_THAT(OpenExTexts(*c.libftdi),
                ElementsAre("Talvora Device Programmer", "Talvora Telemetry Station",
                            "Talvora Serial Link"));
    EXPECT_EQ(c.libftdi->Calls("SetBaudRate").at(0).args, std::vector<std::uint32_t>{125000});
    EXPECT_TRUE(c.vendor->Calls("SetBaudRate").empty());
    EXPECT_EQ(OpenedBoxLine(*c.link), "Talvora Serial Link opened with libftdi1.");
    // The link then talks to libftdi1 only.
    c.link->AssignTx("QRV");
    c.link->TxLength = 3;
    c.link->SendFrame();
    EXPECT_EQ(c.libftdi->Frames().size(), 1u);
    EXPECT_TRUE(c.vendor->Frames().empty());
}

TEST(DriverChoice, ABoxOpenedButNotConfiguredIsNotTriedAgainWithTheNextDriver)
{
    Choice c(BoxKind::DeviceProgrammer, BoxKind::DeviceProgrammer);
    c.vendor->forced["SetBaudRate"] = {FT_IO_ERROR};
    c.link->OpenLink();
    EXPECT_EQ(c.link->LinkStatus, static_cast<std::int32_t>(FT_IO_ERROR));
    EXPECT_EQ(c.link->Box, BoxKind::DeviceProgrammer);
    EXPECT_TRUE(c.libftdi->log.empty());
    EXPECT_EQ(English(NoBoxDetails(*c.link)),
              "The Talvora Device Programmer opened with libftd2xx but did not take its settings "
              "(FT_IO_ERROR): unplug it, plug it in again and start Updater again.\n"
              "FTDI devices on the USB bus:\n"
              "- \"Talvora Device Programmer\" (0403:6001, bus 1 port 1): opened, but it did not "
              "take its settings (see above).\n"
              "Driver tried: libftd2xx.\n");
}

TEST(DriverChoice, TheRealVendorBackendFallsBackAndTheDetailsNameBothDrivers)
{
    // The stand-in vendor library opens only "Fake box": none of the three. It cannot list
    // the bus; the simulated libftdi1 side can, and sees a box that refuses to open.
    std::vector<std::unique_ptr<D2xx>> drivers;
    auto vendor = VendorD2xx::Load(UPDATER_TEST_D2XX_COMPLETE);
    ASSERT_NE(vendor, nullptr);
    drivers.push_back(std::move(vendor));
    auto box = std::make_unique<NamedBox>("libftdi1", BoxKind::DeviceProgrammer);
    box->refusal = DeviceAccess::PermissionDenied;
    NamedBox& libftdi = *box;
    drivers.push_back(std::move(box));
    DriverChoice choice(std::move(drivers));
    BoxLink link(choice);
    link.OpenLink();
    EXPECT_NE(link.LinkStatus, 0);
    EXPECT_EQ(link.Box, BoxKind::None);
    EXPECT_EQ(OpenExTexts(libftdi).size(), 3u);
    EXPECT_FALSE(choice.NextDriver()) << "libftdi1 is the last driver";
    EXPECT_EQ(English(NoBoxDetails(link)),
              "FTDI devices on the USB bus:\n"
              "- \"Talvora Device Programmer\" (0403:6001, bus 1 port 1): permission denied: this "
              "user may not use the box. Install the updater package, or just its udev rule "
              "70-talvora-updater.rules, which gives the boxes to the logged-in user; then "
              "unplug the box and plug it in again.\n"
              "Drivers tried: libftd2xx, then libftdi1.\n");
}

// Both Device Programmers are held by other copies of the program: the vendor's library finds
// them in use, libftdi1 (the driver in use when the details are written) does not see them on
// the bus it looks at. The details say the boxes are in use, not that none is connected.
TEST(DriverChoice, BoxesInUseThatTheLastDriverDoesNotSeeAreSaidToBeInUse)
{
    Choice c(BoxKind::DeviceProgrammer, BoxKind::None);
    c.vendor->refusal = DeviceAccess::Busy;
    c.link->OpenLink();
    EXPECT_NE(c.link->LinkStatus, 0);
    EXPECT_EQ(SkippedBoxLines(*c.link),
              "Talvora Device Programmer: busy, another program has it open; skipped.\n");
    EXPECT_EQ(English(NoBoxDetails(*c.link)),
              "Every Talvora Device Programmer found is in use by another program (another copy "
              "of Updater, perhaps): let it finish or close it, and start Updater again.\n"
              "Drivers tried: libftd2xx, then libftdi1.\n");

    // When libftdi1 sees the box on the bus, its own line says why, once.
    Choice seen(BoxKind::DeviceProgrammer, BoxKind::DeviceProgrammer);
    seen.vendor->refusal = DeviceAccess::Busy;
    seen.libftdi->refusal = DeviceAccess::Busy;
    seen.link->OpenLink();
    EXPECT_EQ(English(NoBoxDetails(*seen.link)),
              "FTDI devices on the USB bus:\n"
              "- \"Talvora Device Programmer\" (0403:6001, bus 1 port 1): busy: another program "
              "has the box open. Close that program and start Updater again.\n"
              "Drivers tried: libftd2xx, then libftdi1.\n");
}

} // namespace
} // namespace updater
