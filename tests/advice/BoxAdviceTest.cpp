// What the program says when no box opens: every FTDI device seen and why each box among them
// was not opened. On the simulated box, whose survey shows the box and the other devices given.
#include "advice/BoxAdvice.h"
#include "sim/SimBox.h"

#include <gtest/gtest.h>

namespace updater
{
namespace
{

// Builds an FTDI device seen beside the box. It sets the product id, the bus location, the product
// string (nullopt when it could not be read) and how opening went, and leaves the other fields at
// their defaults.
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

TEST(BoxAdvice, SaysForEachDeviceSeenWhyNoBoxOpened)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failure names its case.
        const char* name;
        // None puts no box on the simulated bus, so only the other devices (if any) are seen.
        BoxKind kind;
        // How the simulated box refuses to open; nullopt leaves the box's own refusal unset.
        std::optional<DeviceAccess> refusal;
        std::vector<SeenDevice> others;
        // The whole expected text: one line per device seen, the box first, then the "Driver
        // tried" line.
        std::string details;
    };
    // One case per way of not opening. With no FTDI device at all the text says to plug the box
    // in. When devices are seen but none is a box, a closing line lists the three box names.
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
        // Set before the BoxLink is made and opened, so the survey and the refusal take effect on
        // that open.
        box.refusal = c.refusal;
        box.otherDevices = c.others;
        BoxLink link(box);
        link.OpenLink();
        // The advice is only meaningful after a failed open. ASSERT returns from the whole test,
        // so the remaining cases are skipped.
        ASSERT_NE(link.LinkStatus, 0);
        // Renders the details in English and compares the text whole, so any change in wording,
        // device order or line ends fails the case.
        EXPECT_EQ(English(NoBoxDetails(link)), c.details);
    }
}

} // namespace
} // namespace updater
