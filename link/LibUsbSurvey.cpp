/*
 * Lists the USB devices with vendor id kFtdiUsbVendorId and records for each its ids, location,
 * chip name, strings and whether this process could use it. SurveyUsbBus makes its own libusb
 * context and hands each match to Probe, which opens the device, reads its strings, checks
 * interface 0 for a kernel driver and test-claims it. On Linux, sysfs supplies the product string
 * of unopenable devices and the bound driver and ttyUSB port; elsewhere those helpers give
 * nothing.
 */
#include "link/LibUsbSurvey.h"

#include <libusb.h>

#include <filesystem>
#include <fstream>

namespace updater
{

namespace
{

// The interface the boxes' single-port chips have; the kernel's serial driver binds to it.
constexpr int kInterface = 0;

// Linux names a USB device in sysfs by its bus and port path: "1-2.1".
std::string SysfsName(libusb_device* dev)
{
    // At most eight port numbers are read; a depth of 0 or a negative error gives the empty name,
    // which the sysfs helpers treat as unknown.
    std::uint8_t ports[8] = {};
    const int depth = libusb_get_port_numbers(dev, ports, sizeof ports);
    if (depth <= 0) return {};
    std::string name = std::to_string(libusb_get_bus_number(dev)) + "-";
    for (int i = 0; i < depth; ++i)
    {
        // Appended piece by piece: "." + std::to_string(...) makes GCC 12 warn (-Wrestrict)
        // about its own inlined string code in optimised builds.
        if (i > 0) name += '.';
        name += std::to_string(ports[i]);
    }
    return name;
}

std::string Location(libusb_device* dev)
{
    std::string location = "bus " + std::to_string(libusb_get_bus_number(dev));
    const std::string sysfs = SysfsName(dev);
    const auto dash = sysfs.find('-');
    // Keeps the port path after the dash: "1-2.1" gives "bus 1 port 2.1"; with no sysfs name only
    // "bus 1" remains.
    if (dash != std::string::npos) location += " port " + sysfs.substr(dash + 1);
    return location;
}

#if defined(__linux__)
const std::filesystem::path kSysfsDevices = "/sys/bus/usb/devices";

// The product string the kernel read when the device arrived: readable by every user, so it
// names a device that this user may not open.
std::optional<std::string> SysfsProduct(const std::string& sysfsName)
{
    std::ifstream file(kSysfsDevices / sysfsName / "product");
    std::string line;
    // An empty name, a missing file or an empty file all give nullopt, leaving the product
    // unknown.
    if (sysfsName.empty() || !file || !std::getline(file, line)) return std::nullopt;
    return line;
}

// The kernel driver bound to the device's first interface and the serial port it made.
void SysfsDriver(const std::string& sysfsName, SeenDevice& seen)
{
    if (sysfsName.empty()) return;
    std::error_code ec;
    const auto interface = kSysfsDevices / (sysfsName + ":1." + std::to_string(kInterface));
    const auto driver = std::filesystem::read_symlink(interface / "driver", ec);
    // The last element of the driver link's target is the driver's name; a failed read leaves
    // kernelDriver as it was.
    if (!ec) seen.kernelDriver = driver.filename().string();
    // With the error-code form a missing directory ends the loop at once instead of throwing; if
    // several ttyUSB entries exist, the last listed wins.
    for (const auto& entry : std::filesystem::directory_iterator(interface, ec))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0) seen.serialPort = "/dev/" + name;
    }
}
#else
std::optional<std::string> SysfsProduct(const std::string&)
{
    return std::nullopt;
}
void SysfsDriver(const std::string&, SeenDevice&) {}
#endif

SeenDevice Probe(libusb_device* dev, const libusb_device_descriptor& descriptor)
{
    SeenDevice seen;
    seen.vendorId = descriptor.idVendor;
    seen.productId = descriptor.idProduct;
    seen.location = Location(dev);
    seen.chip = FtdiChipName(descriptor.bcdDevice);
    const std::string sysfs = SysfsName(dev);

    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(dev, &handle);
    // An unopened device yields no strings, so the product comes from sysfs and the serial stays
    // empty.
    if (opened != 0)
    {
        seen.product = SysfsProduct(sysfs);
        seen.access =
            opened == LIBUSB_ERROR_ACCESS ? DeviceAccess::PermissionDenied : DeviceAccess::Failed;
        seen.detail = libusb_error_name(opened);
        return seen;
    }
    if (descriptor.iProduct == 0)
        seen.product = "";
    else
    {
        unsigned char text[256] = {};
        const int length =
            libusb_get_string_descriptor_ascii(handle, descriptor.iProduct, text, sizeof text);
        if (length >= 0)
            seen.product =
                std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        else
            seen.product = SysfsProduct(sysfs);
    }
    if (descriptor.iSerialNumber != 0)
    {
        unsigned char text[256] = {};
        const int length =
            libusb_get_string_descriptor_ascii(handle, descriptor.iSerialNumber, text, sizeof text);
        if (length >= 0)
            seen.serial.assign(reinterpret_cast<const char*>(text),
                               static_cast<std::size_t>(length));
    }
    // Only a result of exactly 1 counts as bound; errors from this call fall through to the claim
    // attempt. A driver name not found in sysfs is reported as ftdi_sio.
    if (libusb_kernel_driver_active(handle, kInterface) == 1)
    {
        seen.access = DeviceAccess::KernelDriver;
        SysfsDriver(sysfs, seen);
        if (seen.kernelDriver.empty()) seen.kernelDriver = "ftdi_sio";
    }
    else if (const int claimed = libusb_claim_interface(handle, kInterface); claimed == 0)
        libusb_release_interface(handle, kInterface);
    else
    {
        // Reached only when the test claim failed; a successful claim is released at once and
        // leaves access unchanged.
        seen.access = claimed == LIBUSB_ERROR_BUSY     ? DeviceAccess::Busy
                      : claimed == LIBUSB_ERROR_ACCESS ? DeviceAccess::PermissionDenied
                                                       : DeviceAccess::Failed;
        seen.detail = libusb_error_name(claimed);
    }
    libusb_close(handle);
    return seen;
}

} // namespace

BusSurvey SurveyUsbBus()
{
    BusSurvey survey;
    // Set before anything can fail, so even a libusb_init failure reports a survey that looked,
    // with its error filled in.
    survey.looked = true;
    libusb_context* context = nullptr;
    if (const int result = libusb_init(&context); result != 0)
    {
        survey.error = libusb_error_name(result);
        return survey;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    // A negative count skips the loop and, below, the freeing of a list that was never made.
    if (count < 0) survey.error = libusb_error_name(static_cast<int>(count));
    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0 ||
            descriptor.idVendor != kFtdiUsbVendorId)
            continue;
        survey.devices.push_back(Probe(list[i], descriptor));
    }
    if (count >= 0) libusb_free_device_list(list, 1);
    libusb_exit(context);
    return survey;
}

} // namespace updater
