// The link over the libftdi backend, through the real libftdi1 and libusb, against emulated
// FTDI chips: finding and opening a box, the configuration as it reaches the chip, reads and
// purges.
#include "link/BoxLink.h"
#include "link/LibFtdiD2xx.h"
#include "usb/EmulatedFtdi.h"
#include "usb/UsbBench.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace updater::usb
{
namespace
{

// ---- Opening by description ----

TEST(UsbOpen, FindsTheBoxByItsExactProductStringAmongOtherFtdiDevices)
{
    EmulatedBus bus;
    EmulatedChip& uart = bus.Add({.product = "FT232R USB UART"});
    EmulatedChip& nearMiss = bus.Add({.product = "Talvora Device Programmer "});
    EmulatedChip& station = bus.Add(BoxOn(BoxKind::TelemetryStation, ChipType::FT230X));
    ChipSetup serialSetup = BoxOn(BoxKind::SerialLink);
    serialSetup.productId = 0xE0F1; // a product id of the box maker's own
    EmulatedChip& serial = bus.Add(serialSetup);

    LibFtdiD2xx driver;
    BoxLink link(driver);
    link.OpenLink();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(link.Box, BoxKind::TelemetryStation); // no Device Programmer: the second try
    EXPECT_TRUE(station.Claimed());
    EXPECT_FALSE(station.KernelDriverBound()); // ftdi_sio was detached to claim it
    for (EmulatedChip* other : {&uart, &nearMiss, &serial})
    {
        EXPECT_FALSE(other->Claimed()) << other->Setup().product;
        EXPECT_TRUE(other->KernelDriverBound()) << other->Setup().product;
        EXPECT_TRUE(other->Requests().empty()) << other->Setup().product;
    }

    // Any product id of vendor 0x0403 is taken; a string that differs in any way is not.
    LibFtdiD2xx second;
    FtHandle handle = nullptr;
    EXPECT_EQ(second.OpenEx("Talvora Serial Link", FT_OPEN_BY_DESCRIPTION, &handle), FT_OK);
    EXPECT_TRUE(serial.Claimed());
    for (const char* wrong : {"talvora serial link", "Talvora Serial", "Talvora Serial Link ",
                              "Talvora Device Programmer"})
    {
        FtHandle none = nullptr;
        EXPECT_EQ(second.OpenEx(wrong, FT_OPEN_BY_DESCRIPTION, &none), FT_DEVICE_NOT_FOUND)
            << wrong;
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(second.Close(handle), FT_OK);
    EXPECT_FALSE(serial.Claimed());
    link.CloseLink();
}

TEST(UsbOpen, ABusyFirstMatchIsPassedOverForAFreeOneWithTheSameString)
{
    EmulatedBus bus;
    ChipSetup busySetup = BoxOn(BoxKind::DeviceProgrammer);
    busySetup.busy = true;
    EmulatedChip& busy = bus.Add(busySetup);
    EmulatedChip& free = bus.Add(BoxOn(BoxKind::DeviceProgrammer, ChipType::FT230X));

    LibFtdiD2xx driver;
    BoxLink link(driver);
    link.OpenLink();
    ASSERT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(link.Box, BoxKind::DeviceProgrammer);
    EXPECT_FALSE(busy.Claimed());
    EXPECT_TRUE(free.Claimed());

    // Frames go to the device behind the free box.
    link.PurgeLink();
    link.AssignTx("QRV");
    link.TxLength = 3;
    link.SendFrame();
    link.RxExpected = 3;
    link.ReadExact();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_TRUE(link.RxStartsWith("QRV"));
    EXPECT_EQ(free.Device().ExchangeCount(), 1);
    EXPECT_EQ(busy.Device().ExchangeCount(), 0);
    link.CloseLink();
}

TEST(UsbOpen, ABoxThatIsOnlySeenBusyIsNotOpened)
{
    EmulatedBus bus;
    ChipSetup busySetup = BoxOn(BoxKind::DeviceProgrammer);
    busySetup.busy = true;
    EmulatedChip& busy = bus.Add(busySetup);

    LibFtdiD2xx driver;
    FtHandle handle = nullptr;
    EXPECT_EQ(
        driver.OpenEx(BoxDescription(BoxKind::DeviceProgrammer), FT_OPEN_BY_DESCRIPTION, &handle),
        FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(handle, nullptr);

    BoxLink link(driver);
    link.OpenLink();
    EXPECT_EQ(link.Box, BoxKind::None);
    EXPECT_EQ(link.LinkStatus, FT_DEVICE_NOT_FOUND); // the third try's: no Serial Link
    EXPECT_FALSE(busy.Claimed());
    EXPECT_TRUE(busy.Requests().empty());
}

TEST(UsbOpen, ABoxWhoseNodeTheUserMayNotOpenIsPassedOver)
{
    EmulatedBus bus;
    ChipSetup deniedSetup = BoxOn(BoxKind::DeviceProgrammer);
    deniedSetup.denied = true;
    EmulatedChip& denied = bus.Add(deniedSetup);
    EmulatedChip& allowed = bus.Add(BoxOn(BoxKind::TelemetryStation));

    NoFileAccessOverride asAUser;
    LibFtdiD2xx driver;
    BoxLink link(driver);
    link.OpenLink();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(link.Box, BoxKind::TelemetryStation);
    EXPECT_TRUE(allowed.Claimed());
    EXPECT_FALSE(denied.Claimed());
    EXPECT_TRUE(denied.Requests().empty());
    link.CloseLink();

    // Alone, it is not found: its product string cannot even be read.
    FtHandle handle = nullptr;
    EXPECT_EQ(
        driver.OpenEx(BoxDescription(BoxKind::DeviceProgrammer), FT_OPEN_BY_DESCRIPTION, &handle),
        FT_DEVICE_NOT_FOUND);
}

// ---- The configuration as the chip sees it ----

struct ConfigurationRow
{
    BoxKind box;
    ChipType chip;
    double lineRate;
    std::vector<VendorRequest> requests;
};

constexpr std::uint8_t kOut = 0x40, kIn = 0xC0;
// What libftdi's open sends: reset, 9600 baud (divisor 312.5), and a read of the latency timer.
const std::vector<VendorRequest> kOpen{
    {kOut, 0x00, 0x0000, 1}, {kOut, 0x03, 0x4138, 0}, {kIn, 0x0A, 0x0000, 1}};

std::vector<VendorRequest> Join(std::vector<VendorRequest> a, const std::vector<VendorRequest>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every box after its baud rate and flow control: latency 2, 8N1, no event or error character,
// CBUS2 low; CBUS2 high again at the close.
const std::vector<VendorRequest> kEveryBox{{kOut, 0x09, 0x0002, 1}, {kOut, 0x04, 0x0008, 1},
                                           {kOut, 0x06, 0x0000, 1}, {kOut, 0x07, 0x0000, 1},
                                           {kOut, 0x0B, 0x2040, 1}, {kOut, 0x0B, 0x2044, 1}};
// The handshake boxes: CBUS2 high first, 111111 baud (divisor 27), RTS/CTS.
const std::vector<VendorRequest> kHandshakeBox = Join(
    Join(kOpen, {{kOut, 0x0B, 0x2044, 1}, {kOut, 0x03, 0x001B, 0}, {kOut, 0x02, 0x0000, 0x0101}}),
    kEveryBox);
// The Serial Link: no CBUS2-high step, 125000 baud (divisor 24), no flow control.
const std::vector<VendorRequest> kSerialLinkBox =
    Join(Join(kOpen, {{kOut, 0x03, 0x0018, 0}, {kOut, 0x02, 0x0000, 0x0001}}), kEveryBox);

std::string Show(const std::vector<VendorRequest>& requests)
{
    std::string s;
    char line[40];
    for (const auto& r : requests)
    {
        std::snprintf(line, sizeof line, "%02X %02X %04X %04X\n", r.requestType, r.request, r.value,
                      r.index);
        s += line;
    }
    return s;
}

TEST(UsbConfigure, EachBoxKindOnEachChipGetsItsWholeConfigurationAsTheseRequests)
{
    const ConfigurationRow rows[] = {
        {BoxKind::DeviceProgrammer, ChipType::FT232R, 111111, kHandshakeBox},
        {BoxKind::DeviceProgrammer, ChipType::FT230X, 111111, kHandshakeBox},
        {BoxKind::TelemetryStation, ChipType::FT232R, 111111, kHandshakeBox},
        {BoxKind::TelemetryStation, ChipType::FT230X, 111111, kHandshakeBox},
        {BoxKind::SerialLink, ChipType::FT232R, 125000, kSerialLinkBox},
        {BoxKind::SerialLink, ChipType::FT230X, 125000, kSerialLinkBox},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(BoxName(row.box)) + " on " + ChipName(row.chip));
        EmulatedBus bus;
        EmulatedChip& chip = bus.Add(BoxOn(row.box, row.chip));
        LibFtdiD2xx driver;
        BoxLink link(driver);
        link.OpenLink();
        ASSERT_EQ(link.LinkStatus, 0);
        // The UART runs at the box's rate, not four times it (CBUS bit-bang is on).
        EXPECT_NEAR(chip.ActualBaud(), row.lineRate, row.lineRate * 0.001);
        link.CloseLink();
        EXPECT_EQ(link.LinkStatus, 0);
        EXPECT_EQ(Show(chip.Requests()), Show(row.requests));
        EXPECT_FALSE(chip.Claimed());
    }
}

// ---- Reads ----

std::vector<std::uint8_t> Pattern(std::size_t n)
{
    // Values that include the chip's status bytes (0x31, 0x60), so a status byte taken for
    // data shows as a wrong byte, not just a wrong count.
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(0x31 + 0x2F * i);
    return bytes;
}

TEST(UsbRead, AnEmptyReadReturnsAfterItsTimeOutNotBeforeAndNotMuchLater)
{
    EmulatedBus bus;
    EmulatedChip& chip = bus.Add(BoxOn(BoxKind::DeviceProgrammer));
    LibFtdiD2xx driver;
    BoxLink link(driver);
    link.OpenLink();
    ASSERT_EQ(link.LinkStatus, 0);
    const int transfersBefore = chip.InTransfers();

    link.RxExpected = 3;
    const auto start = std::chrono::steady_clock::now();
    link.ReadExact();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_EQ(link.LinkStatus, kReplyIncomplete);
    EXPECT_EQ(link.RxTimedOut, -1);
    EXPECT_EQ(link.RxCount, 0);
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 750);
    // It waited on the chip's status-only packets, one per latency period (2 ms), not by
    // polling without pause: at most one transfer a millisecond.
    EXPECT_LE(chip.InTransfers() - transfersBefore, 250);
    link.CloseLink();
}

struct ReadRow
{
    const char* what;
    std::size_t sent;      // pattern bytes the device's side sends
    std::size_t firstPart; // of them, sent at once; the rest after 150 ms
    std::int32_t expected; // RxExpected
    LinkState status;
    std::int32_t count;
    std::int16_t timedOut;
};

TEST(UsbRead, RepliesArriveWholeAndInOrderAcrossPacketsAndPausesWithoutStatusBytes)
{
    const ReadRow rows[] = {
        {"200 bytes at once: four packets", 200, 200, 200, 0, 200, 0},
        {"62 bytes: exactly one full packet", 62, 62, 62, 0, 62, 0},
        {"12 bytes, 5 then 7 after a pause", 12, 5, 12, 0, 12, 0},
        {"70 bytes, 64 then 6 after a pause", 70, 64, 70, 0, 70, 0},
        {"5 of 12 bytes, then nothing", 5, 5, 12, kReplyIncomplete, 5, -1},
    };
    EmulatedBus bus;
    EmulatedChip& chip = bus.Add(BoxOn(BoxKind::TelemetryStation));
    LibFtdiD2xx driver;
    BoxLink link(driver);
    link.OpenLink();
    ASSERT_EQ(link.LinkStatus, 0);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const auto bytes = Pattern(row.sent);
        chip.Inject({bytes.begin(), bytes.begin() + static_cast<long>(row.firstPart)});
        chip.Inject({bytes.begin() + static_cast<long>(row.firstPart), bytes.end()}, 150);
        link.RxExpected = row.expected;
        link.ReadExact();
        EXPECT_EQ(link.LinkStatus, row.status);
        EXPECT_EQ(link.RxCount, row.count);
        EXPECT_EQ(link.RxTimedOut, row.timedOut);
        std::vector<std::uint8_t> expected = bytes;
        expected.resize(kLinkBufferSize, ' ');
        EXPECT_EQ(sim::Hex({link.RxBuffer.begin(), link.RxBuffer.end()}), sim::Hex(expected));
    }
    link.CloseLink();
}

TEST(UsbRead, TheSerialLinksEchoOfALongFrameIsConsumedAndTheReplyReadAfterIt)
{
    EmulatedBus bus;
    EmulatedChip& chip = bus.Add(BoxOn(BoxKind::SerialLink, ChipType::FT230X));
    LibFtdiD2xx driver;
    BoxLink link(driver);
    link.OpenLink();
    ASSERT_EQ(link.LinkStatus, 0);
    // A 100-byte frame the loader does not know: echoed across two packets, then answered with
    // nothing; a reply of the far end's own follows the echo.
    std::vector<std::uint8_t> frame = Pattern(100);
    frame[0] = 'Z';
    std::copy(frame.begin(), frame.end(), link.TxBuffer.begin());
    link.TxLength = 100;
    link.SendFrame();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_EQ(link.RxCount, 100);
    chip.Inject({'O', 'K', 0x0D});
    link.RxExpected = 3;
    link.ReadExact();
    EXPECT_EQ(link.LinkStatus, 0);
    EXPECT_TRUE(link.RxStartsWith("OK\r"));
    link.CloseLink();
}

// ---- Writes ----

TEST(UsbWrite, AWriteTheChipCannotTakeEndsAsAnIoErrorWithTheBytesItTook)
{
    EmulatedBus bus;
    EmulatedChip& chip = bus.Add(BoxOn(BoxKind::DeviceProgrammer, ChipType::FT232R));
    LibFtdiD2xx driver;
    BoxLink link(driver); // write time-out 0, RTS/CTS
    link.OpenLink();
    ASSERT_EQ(link.LinkStatus, 0);
    chip.SetCts(false);
    const std::vector<std::uint8_t> bytes = Pattern(300);

    // The FT232R's transmit buffer takes 256 bytes; the write waits for the rest, then gives up.
    std::uint32_t written = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(driver.Write(link.LinkHandle, bytes.data(), 300, &written), FT_IO_ERROR);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    EXPECT_EQ(written, 256u);
    EXPECT_GE(ms, 3000);
    EXPECT_LT(ms, 6000);

    // Still held off: the next write gives up soon, having sent nothing.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(driver.Write(link.LinkHandle, bytes.data(), 13, &written), FT_IO_ERROR);
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
             .count();
    EXPECT_EQ(written, 0u);
    EXPECT_LT(ms, 1000);

    // CTS back: the held bytes go out and a write goes through whole.
    chip.SetCts(true);
    EXPECT_EQ(driver.Write(link.LinkHandle, bytes.data(), 13, &written), FT_OK);
    EXPECT_EQ(written, 13u);
    EXPECT_EQ(chip.HeldForDevice(), 0u);
    EXPECT_EQ(chip.BytesToDevice(), 256u + 13u);
    link.CloseLink();
}

// ---- Purge ----

struct PurgeRow
{
    std::uint32_t mask;
    bool dropsReceived; // bytes from the device waiting for the computer
    bool dropsHeld;     // bytes from the computer waiting for the device (CTS off)
};

TEST(UsbPurge, EachDirectionDropsItsOwnQueueAndOnlyThat)
{
    const PurgeRow rows[] = {
        {FT_PURGE_RX, true, false},
        {FT_PURGE_TX, false, true},
        {FT_PURGE_RX | FT_PURGE_TX, true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE("mask " + std::to_string(row.mask));
        EmulatedBus bus;
        EmulatedChip& chip = bus.Add(BoxOn(BoxKind::DeviceProgrammer));
        LibFtdiD2xx driver;
        BoxLink link(driver);
        link.OpenLink();
        ASSERT_EQ(link.LinkStatus, 0);

        chip.SetCts(false);
        link.AssignTx("QRV");
        link.TxLength = 3;
        link.SendFrame();
        ASSERT_EQ(link.LinkStatus, 0);
        ASSERT_EQ(chip.HeldForDevice(), 3u);
        chip.Inject({'A', 'B', 'C', 'D'});

        EXPECT_EQ(driver.Purge(link.LinkHandle, row.mask), FT_OK);
        chip.SetCts(true); // what was held (and not purged) now reaches the device
        link.RxExpected = 7;
        link.ReadExact();
        std::string got(link.RxBuffer.begin(), link.RxBuffer.begin() + link.RxCount);
        const std::string expected =
            std::string(row.dropsReceived ? "" : "ABCD") + (row.dropsHeld ? "" : "QRV");
        EXPECT_EQ(got, expected);
        EXPECT_EQ(chip.Device().ExchangeCount(), row.dropsHeld ? 0 : 1);
        link.CloseLink();
    }
}

} // namespace
} // namespace updater::usb
