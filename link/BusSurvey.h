// What the driver layer sees of the FTDI devices on the USB bus, so that the program can say
// why no interface box opened: every FTDI device, its product string where it can be read, and
// whether it could be opened right now. Platform-neutral: each driver fills it in its own way
// (libftdi1 through LibUsbSurvey.h, the vendor's library from its device list).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updater
{

constexpr std::uint16_t kFtdiUsbVendorId = 0x0403;

// Whether a device can be opened by this user now, and if not, what stands in the way.
enum class DeviceAccess
{
    Openable,         // it opens and its interface can be claimed
    PermissionDenied, // this user may not open the USB device node (no udev rule)
    KernelDriver,     // a kernel driver (ftdi_sio, the serial port) holds its interface
    Busy,             // another program has claimed its interface
    Failed,           // it could not be opened for another reason (the detail says which)
};

struct SeenDevice
{
    std::uint16_t vendorId = kFtdiUsbVendorId;
    std::uint16_t productId = 0;
    std::string location; // "bus 1 port 2.1"
    std::optional<std::string>
        product;        // the USB product string: nullopt when unreadable, "" when none
    std::string serial; // the USB serial number, when it could be read
    std::string chip;   // the FTDI chip ("FT232R"), when known
    DeviceAccess access = DeviceAccess::Openable;
    std::string kernelDriver; // KernelDriver: the driver's name ("ftdi_sio")
    std::string serialPort;   // KernelDriver: the port it made ("/dev/ttyUSB0"), when known
    std::string detail;       // Failed: what went wrong
};

struct BusSurvey
{
    bool looked = false; // false: this driver cannot look at the bus, so nothing is known
    std::string error;   // why the bus could not be listed, when it could not
    std::vector<SeenDevice> devices;       // the FTDI devices (vendor 0x0403)
    std::vector<std::string> driversTried; // the drivers that tried to open a box, in order
};

// The FTDI chip a USB device release number (bcdDevice) names: "FT232R" for 0x0600; empty when
// it names none this program knows.
std::string FtdiChipName(std::uint16_t bcdDevice);

} // namespace updater
