// What the libftdi backend's survey of the bus says about each FTDI device, through the real
// libusb against the emulated bus; and the emulated chip itself against the request values
// FTDI documents for its chips, so that the other USB tests stand on a faithful chip.
#include "link/LibUsbSurvey.h"
#include "usb/EmulatedFtdi.h"
#include "usb/UsbBench.h"

#include <gtest/gtest.h>

#include <libusb.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace updater::usb
{
namespace
{

struct SurveyRow
{
    const char* name;
    ChipSetup setup;
    // What the survey must say about that chip.
    std::optional<std::string> product;
    std::string serial, chip;
    DeviceAccess access;
    std::string kernelDriver;
};

ChipSetup Chip(BoxKind box, ChipType type, const char* serial)
{
    ChipSetup setup = BoxOn(box, type);
    setup.serial = serial;
    return setup;
}

TEST(UsbSurvey, SaysForEachFtdiDeviceWhatItIsAndWhetherItOpens)
{
    ChipSetup openable = Chip(BoxKind::DeviceProgrammer, ChipType::FT232R, "TV0001");
    openable.kernelDriver = false;
    ChipSetup busy = Chip(BoxKind::TelemetryStation, ChipType::FT230X, "TV0002");
    busy.busy = true;
    ChipSetup bound = Chip(BoxKind::SerialLink, ChipType::FT232R, "TV0003");
    ChipSetup denied = Chip(BoxKind::DeviceProgrammer, ChipType::FT230X, "TV0004");
    denied.denied = true;
    ChipSetup other{.type = ChipType::FT232R, .product = "FT232R USB UART", .serial = "A50285BI"};
    other.kernelDriver = false;
    const SurveyRow rows[] = {
        {"openable", openable, "Talvora Device Programmer", "TV0001", "FT232R",
         DeviceAccess::Openable, ""},
        {"claimed by another program", busy, "Talvora Telemetry Station", "TV0002", "FT-X",
         DeviceAccess::Busy, ""},
        {"held by the kernel's serial driver", bound, "Talvora Serial Link", "TV0003", "FT232R",
         DeviceAccess::KernelDriver, "ftdi_sio"},
        // The node cannot be opened: the product string comes from sysfs, the serial number
        // cannot be read at all.
        {"denied to this user", denied, "Talvora Device Programmer", "", "FT-X",
         DeviceAccess::PermissionDenied, ""},
        {"not a box", other, "FT232R USB UART", "A50285BI", "FT232R", DeviceAccess::Openable, ""},
    };
    EmulatedBus bus;
    std::vector<EmulatedChip*> chips;
    for (const SurveyRow& row : rows) chips.push_back(&bus.Add(row.setup));

    NoFileAccessOverride asAUser;
    const BusSurvey survey = SurveyUsbBus();
    EXPECT_TRUE(survey.looked);
    EXPECT_EQ(survey.error, "");
    ASSERT_EQ(survey.devices.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const SurveyRow& row = rows[i];
        SCOPED_TRACE(row.name);
        // The chips sit on ports 1, 2, ... in the order they were added; libusb lists them in
        // an order of its own.
        const std::string location = "bus 1 port " + std::to_string(i + 1);
        const auto found =
            std::find_if(survey.devices.begin(), survey.devices.end(),
                         [&](const SeenDevice& d) { return d.location == location; });
        ASSERT_NE(found, survey.devices.end()) << location;
        const SeenDevice& seen = *found;
        EXPECT_EQ(seen.vendorId, 0x0403);
        EXPECT_EQ(seen.productId, row.setup.type == ChipType::FT232R ? 0x6001 : 0x6015);
        EXPECT_EQ(seen.product, row.product);
        EXPECT_EQ(seen.serial, row.serial);
        EXPECT_EQ(seen.chip, row.chip);
        EXPECT_EQ(seen.access, row.access);
        EXPECT_EQ(seen.kernelDriver, row.kernelDriver);
        // Looking changes nothing: no claim left behind, no driver detached, no request sent.
        EXPECT_FALSE(chips[i]->Claimed());
        EXPECT_EQ(chips[i]->KernelDriverBound(), row.setup.kernelDriver);
        EXPECT_TRUE(chips[i]->Requests().empty());
    }
}

// ---- The emulated chip against FTDI's documented vendor requests ----
// Sent with libusb directly, as a program that knows only FTDI's documentation would.

class RawChip
{
public:
    RawChip()
    {
        EXPECT_EQ(libusb_init(&context_), 0);
        handle_ = libusb_open_device_with_vid_pid(context_, 0x0403, 0x6001);
        EXPECT_NE(handle_, nullptr);
        if (handle_ == nullptr) return;
        libusb_detach_kernel_driver(handle_, 0);
        EXPECT_EQ(libusb_claim_interface(handle_, 0), 0);
    }
    ~RawChip()
    {
        if (handle_ != nullptr)
        {
            libusb_release_interface(handle_, 0);
            libusb_close(handle_);
        }
        libusb_exit(context_);
    }
    bool Open() const { return handle_ != nullptr; }
    int Out(std::uint8_t request, std::uint16_t value, std::uint16_t index)
    {
        return libusb_control_transfer(handle_, 0x40, request, value, index, nullptr, 0, 1000);
    }
    std::vector<std::uint8_t> In(std::uint8_t request, std::uint16_t length)
    {
        std::vector<std::uint8_t> data(length);
        const int n =
            libusb_control_transfer(handle_, 0xC0, request, 0, 1, data.data(), length, 1000);
        data.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return data;
    }

private:
    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
};

TEST(UsbEmulatedChip, RunsAtTheRateTheDivisorNamesWithEachFractionCode)
{
    // FTDI's FT232R divisor: 3 MHz / (n + fraction), n in the low 14 bits of the value, the
    // fraction's code in value bits 14-15 and index bit 0 (0, 1/2, 1/4, 1/8, 3/8, 5/8, 3/4, 7/8);
    // n = 0 means 3 MBaud and n = 1 means 2 MBaud.
    struct Case
    {
        std::uint16_t value, index;
        double baud;
    };
    const Case cases[] = {
        {0x0000, 0, 3'000'000.0},       {0x0001, 0, 2'000'000.0},
        {0x001B, 0, 3e6 / 27},          {0x0018, 0, 125'000.0},
        {0x4138, 0, 9'600.0},           {0x8000 | 10, 0, 3e6 / 10.25},
        {0xC000 | 10, 0, 3e6 / 10.125}, {0x0000 | 10, 1, 3e6 / 10.375},
        {0x4000 | 10, 1, 3e6 / 10.625}, {0x8000 | 10, 1, 3e6 / 10.75},
        {0xC000 | 10, 1, 3e6 / 10.875},
    };
    EmulatedBus bus;
    EmulatedChip& chip = bus.Add(BoxOn(BoxKind::DeviceProgrammer));
    RawChip raw;
    ASSERT_TRUE(raw.Open());
    EXPECT_EQ(chip.ActualBaud(), 0.0); // no rate before one is set
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(raw.Out(0x03, c.value, c.index), 0);
        EXPECT_NEAR(chip.ActualBaud(), c.baud, 0.01);
    }
}

TEST(UsbEmulatedChip, AnswersTheLatencyTimerAndModemStatusAsDocumented)
{
    EmulatedBus bus;
    EmulatedChip& chip = bus.Add(BoxOn(BoxKind::DeviceProgrammer));
    RawChip raw;
    ASSERT_TRUE(raw.Open());
    // The latency timer: 16 ms at power-on, then what was set (request 0x09), read back with
    // request 0x0A as one byte.
    EXPECT_EQ(raw.In(0x0A, 1), std::vector<std::uint8_t>{16});
    ASSERT_EQ(raw.Out(0x09, 2, 1), 0);
    EXPECT_EQ(raw.In(0x0A, 1), std::vector<std::uint8_t>{2});
    // The modem status (request 0x05), two bytes: CTS is bit 4 of the first; the transmitter
    // holding register and shift register empty are bits 5 and 6 of the second.
    std::vector<std::uint8_t> status = raw.In(0x05, 2);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0] & 0x10, 0x10);
    EXPECT_EQ(status[1] & 0x60, 0x60);
    chip.SetCts(false);
    EXPECT_EQ(raw.In(0x05, 2).at(0) & 0x10, 0);
    // Every vendor request is recorded as it came, the reads included.
    EXPECT_EQ(chip.Requests().size(), 5u);
    EXPECT_EQ(chip.Requests().at(1), (VendorRequest{0x40, 0x09, 0x0002, 1}));
    // A request FTDI's chips do not know stalls.
    EXPECT_EQ(raw.Out(0x55, 0, 1), LIBUSB_ERROR_PIPE);
}

} // namespace
} // namespace updater::usb
