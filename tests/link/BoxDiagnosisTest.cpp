// Which driver opens the box (the vendor's library first, libftdi1 when it opens none of the
// three boxes), and what the program says when no box opens: every FTDI device seen and why
// each box among them was not opened. On the simulated bench and the stand-in vendor library.
#include "link/BoxDiagnosis.h"
#include "link/DriverChoice.h"
#include "link/VendorD2xx.h"
#include "sim/SimBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace updater
{
namespace
{

using sim::BoxKind;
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
        link = std::make_unique<TPRModule>(*choice);
    }
    NamedBox* vendor;
    NamedBox* libftdi;
    std::unique_ptr<DriverChoice> choice;
    std::unique_ptr<TPRModule> link;
};

TEST(DriverChoice, TheVendorLibraryOpensTheBoxWhenItCanAndLibFtdiIsNotAsked)
{
    // The vendor's library sees only the Telemetry Station; libftdi1 would see the Device
    // Programmer, which comes first in the order, but the first driver's round decides.
    Choice c(BoxKind::TelemetryStation, BoxKind::DeviceProgrammer);
    c.link->OpenLink();
    EXPECT_EQ(c.link->LinkStatus, 0);
    EXPECT_EQ(c.link->AdapterKind, kTelemetryStation);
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
    EXPECT_EQ(c.link->AdapterKind, kSerialLink);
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
    EXPECT_EQ(c.link->AdapterKind, kDeviceProgrammer);
    EXPECT_TRUE(c.libftdi->log.empty());
    EXPECT_EQ(NoBoxDetails(*c.link),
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
    TPRModule link(choice);
    link.OpenLink();
    EXPECT_NE(link.LinkStatus, 0);
    EXPECT_EQ(link.AdapterKind, kNoAdapter);
    EXPECT_EQ(OpenExTexts(libftdi).size(), 3u);
    EXPECT_FALSE(choice.NextDriver()) << "libftdi1 is the last driver";
    EXPECT_EQ(NoBoxDetails(link),
              "FTDI devices on the USB bus:\n"
              "- \"Talvora Device Programmer\" (0403:6001, bus 1 port 1): permission denied: this "
              "user may not use the box. Install the updater package, or just its udev rule "
              "70-talvora-updater.rules, which gives the boxes to the logged-in user; then "
              "unplug the box and plug it in again.\n"
              "Drivers tried: libftd2xx, then libftdi1.\n");
}

// ---- the details for each way a box is seen but not opened --------------------------------

SeenDevice Other(std::uint16_t productId, std::string location, std::optional<std::string> product,
                 DeviceAccess access)
{
    SeenDevice d;
    d.productId = productId;
    d.location = std::move(location);
    d.product = std::move(product);
    d.access = access;
    return d;
}

TEST(BoxDiagnosis, SaysForEachDeviceSeenWhyNoBoxOpened)
{
    struct Case
    {
        const char* name;
        BoxKind kind;
        std::optional<DeviceAccess> refusal;
        std::vector<SeenDevice> others;
        std::string details;
    };
    const Case cases[] = {
        {"nothing FTDI",
         BoxKind::None,
         std::nullopt,
         {},
         "No FTDI device is connected: plug the interface box into a USB port of this computer "
         "(if it is plugged in, try another cable or port).\n"
         "Driver tried: simulated box.\n"},
        {"held by ftdi_sio",
         BoxKind::SerialLink,
         DeviceAccess::KernelDriver,
         {},
         "FTDI devices on the USB bus:\n"
         "- \"Talvora Serial Link\" (0403:6001, bus 1 port 1): busy: the kernel's serial driver "
         "ftdi_sio (/dev/ttyUSB0) holds it. The vendor's D2XX library cannot open a box that "
         "ftdi_sio holds and libftdi1, which detaches it, could not open it either: close any "
         "program using the serial port, or unload the driver (sudo rmmod ftdi_sio), and start "
         "Updater again.\n"
         "Driver tried: simulated box.\n"},
        {"claimed by another program",
         BoxKind::TelemetryStation,
         DeviceAccess::Busy,
         {},
         "FTDI devices on the USB bus:\n"
         "- \"Talvora Telemetry Station\" (0403:6001, bus 1 port 1): busy: another program has "
         "the box open. Close that program and start Updater again.\n"
         "Driver tried: simulated box.\n"},
        {"failed otherwise, beside another FTDI device",
         BoxKind::DeviceProgrammer,
         DeviceAccess::Failed,
         {Other(0x6015, "bus 3 port 2.4", "FT231X USB UART", DeviceAccess::KernelDriver)},
         "FTDI devices on the USB bus:\n"
         "- \"Talvora Device Programmer\" (0403:6001, bus 1 port 1): it could not be opened "
         "(LIBUSB_ERROR_IO). Unplug the box, plug it in again and start Updater again.\n"
         "- \"FT231X USB UART\" (0403:6015, bus 3 port 2.4): not a Talvora interface box.\n"
         "Driver tried: simulated box.\n"},
        {"no box among the FTDI devices",
         BoxKind::None,
         std::nullopt,
         {Other(0x6001, "bus 1 port 3", "FT232R USB UART", DeviceAccess::Openable),
          Other(0x6014, "bus 2 port 1", std::nullopt, DeviceAccess::PermissionDenied)},
         "FTDI devices on the USB bus:\n"
         "- \"FT232R USB UART\" (0403:6001, bus 1 port 3): not a Talvora interface box.\n"
         "- product string unreadable (0403:6014, bus 2 port 1): permission denied, so it cannot "
         "say what it is. If it is a Talvora interface box, install the updater package, or just "
         "its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; "
         "then unplug the box and plug it in again.\n"
         "None of them is a Talvora interface box (\"Talvora Device Programmer\", \"Talvora "
         "Telemetry Station\" or \"Talvora Serial Link\").\n"
         "Driver tried: simulated box.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sim::SimBox box(c.kind);
        box.refusal = c.refusal;
        box.otherDevices = c.others;
        TPRModule link(box);
        link.OpenLink();
        ASSERT_NE(link.LinkStatus, 0);
        EXPECT_EQ(NoBoxDetails(link), c.details);
    }
}

} // namespace
} // namespace updater
