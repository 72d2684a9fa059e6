// An emulated FTDI USB serial chip on an emulated USB bus, for testing the libftdi backend
// through the real libftdi1 and libusb. umockdev builds the sysfs entries and device nodes;
// this file answers the usbdevfs ioctls libusb makes on those nodes, as the chip would.
//
// The chip model (FT232R and FT230X, full speed, 64-byte packets):
// - USB strings (manufacturer, product, serial) in English; any vendor 0x0403 product id.
// - The vendor requests: reset and the two purges, modem control, flow control, baud rate (the
//   divisor decoded as the chip does: 3 MHz / (n + fraction)), line properties, event and error
//   characters, latency timer (set and get), bit mode. Every vendor request is recorded.
// - Bulk IN: packets of at most 64 bytes, each starting with the two modem-status bytes. The
//   chip sends data at once when a packet's worth (62 bytes) waits, otherwise when the latency
//   timer runs out, then also with no data at all (a status-only packet).
// - Bulk OUT: with RTS/CTS flow control and CTS off, bytes stay in the chip's transmit buffer
//   (256 bytes on the FT232R, 512 on the FT230X); when it is full the chip takes no more and
//   the transfer waits. Purging drops them.
// - The serial side is the box: the bytes go to the simulated device loader when the chip's
//   baud rate is within 3 % of the box's line rate and the line is 8N1 (otherwise the device
//   hears only noise and stays silent); its replies come back to the receive buffer. The
//   Serial Link hands every byte sent back as an echo.
// - A busy chip (another program holds it) refuses to be claimed. A denied chip's node cannot
//   be opened (mode 000; for root only inside a NoFileAccessOverride); sysfs still shows its
//   product string, as the kernel publishes it. The kernel's serial driver is bound to every
//   chip (unless its setup says not) until it is detached. An unplugged chip answers ENODEV, and
//   the transfers in flight end as the kernel ends them when a device goes.
#pragma once

#include "sim/SimBox.h"
#include "sim/SimDevice.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace updater::usb
{

enum class ChipType
{
    FT232R,
    FT230X,
};
const char* ChipName(ChipType type);

struct ChipSetup
{
    ChipType type = ChipType::FT232R;
    std::uint16_t productId = 0; // 0: the chip type's own (0x6001, 0x6015)
    std::string product;         // the USB product string
    std::string serial = "TV0001";
    // What the chip is wired to: the line rate, the echo and the handshake of that box.
    BoxKind box = BoxKind::DeviceProgrammer;
    bool busy = false;        // another program has claimed it
    bool denied = false;      // the user may not open its node (no udev rule grants access)
    bool kernelDriver = true; // ftdi_sio bound to it, as the kernel does when a chip arrives
};

// One vendor request as it reached the chip.
struct VendorRequest
{
    std::uint8_t requestType; // 0x40 out, 0xC0 in
    std::uint8_t request;
    std::uint16_t value;
    std::uint16_t index;
    bool operator==(const VendorRequest&) const = default;
};

class EmulatedChip
{
public:
    EmulatedChip(const ChipSetup& setup, const sim::DeviceSetup& device, int busNumber,
                 int deviceNumber);
    ~EmulatedChip();
    EmulatedChip(const EmulatedChip&) = delete;
    EmulatedChip& operator=(const EmulatedChip&) = delete;

    const ChipSetup& Setup() const { return setup_; }
    std::string DevNode() const; // /dev/bus/usb/BBB/DDD
    std::string Descriptors() const;

    // --- the test's side; every call is safe while the backend works on another thread ---
    void SetCts(bool on);
    void Unplug();
    // Bytes the box's far end sends to the computer: they reach the chip after delayMs.
    void Inject(const std::vector<std::uint8_t>& bytes, int delayMs = 0);
    std::vector<VendorRequest> Requests() const;
    void ClearRequests();
    // The rate the UART runs at, from the last divisor set (0 before any).
    double ActualBaud() const;
    bool KernelDriverBound() const;
    bool Claimed() const;
    std::size_t HeldForDevice() const; // bytes in the transmit buffer (CTS off)
    std::size_t BytesToDevice() const; // bytes that reached the device loader
    int InTransfers() const;           // bulk IN transfers the chip has answered
    // CTS drops (and stays off) as the device loader receives this request.
    void DropCtsAt(int exchange);
    // The simulated device loader behind the box. Touch it only while no call is running.
    sim::SimDevice& Device() { return *device_; }
    // Another device is connected to the box.
    void Connect(const sim::DeviceSetup& device);

    // --- the emulator's side ---
    bool HandleIoctl(UMockdevIoctlClient* client);

private:
    using Clock = std::chrono::steady_clock;
    struct Urb
    {
        UMockdevIoctlData* data = nullptr; // the client's urb, resolved
        unsigned long clientAddress = 0;
        std::vector<std::uint8_t> out; // OUT data still to be taken by the chip
        bool in = false, control = false;
        int status = 0;
        int actual = 0;
        std::vector<std::uint8_t> inData; // IN data to hand back (control or bulk)
        bool done = false;
    };
    struct Arrival
    {
        Clock::time_point at;
        std::uint8_t byte;
    };

    int Control(std::uint8_t type, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                std::uint16_t length, std::vector<std::uint8_t>& in);
    int StandardRequest(std::uint8_t request, std::uint16_t value, std::uint16_t length,
                        std::vector<std::uint8_t>& in);
    void Progress(Clock::time_point now); // moves data and completes transfers that can be
    bool TakeOut(Urb& urb);               // true when the chip took all of it
    void ToSerial(const std::vector<std::uint8_t>& bytes);
    bool FillIn(Urb& urb, Clock::time_point now);
    std::size_t Released(Clock::time_point now) const;
    double Baud() const; // the UART's rate from the divisor; 0 before one is set
    bool LineMatches() const;
    std::size_t TxCapacity() const { return setup_.type == ChipType::FT232R ? 256 : 512; }
    std::uint8_t ModemStatus() const;
    bool CtsHolds() const { return flowRtsCts_ && !cts_; }
    void Complete(UMockdevIoctlClient* client, long result, int error);

    ChipSetup setup_;
    std::unique_ptr<sim::SimDevice> device_;
    int bus_, devnum_;

    mutable std::mutex mutex_;
    bool unplugged_ = false;
    bool claimed_ = false;
    bool driverBound_ = true; // ftdi_sio holds the interface
    bool cts_ = true;
    bool flowRtsCts_ = false;
    int dropCtsAt_ = -1;
    std::uint16_t baudValue_ = 0, baudIndex_ = 0;
    bool baudSet_ = false;
    std::uint16_t lineValue_ = 0x0008;
    std::uint8_t latencyMs_ = 16;
    std::vector<VendorRequest> requests_;
    std::deque<std::uint8_t> tx_; // held for the device (CTS off)
    std::deque<Arrival> rx_;      // on its way to the computer
    Clock::time_point lastInPacket_{};
    std::size_t bytesToDevice_ = 0;
    int inTransfers_ = 0;
    std::deque<Urb> urbs_;      // submitted, not yet reaped, in order
    std::deque<Urb> discarded_; // cancelled, to be reaped
};

// While one lives, the calling thread loses root's right to open any file whatever its mode
// (CAP_DAC_OVERRIDE), so a denied node refuses root as it refuses an ordinary user. Nothing
// changes for a program that does not run as root.
class NoFileAccessOverride
{
public:
    NoFileAccessOverride();
    ~NoFileAccessOverride();
    NoFileAccessOverride(const NoFileAccessOverride&) = delete;
    NoFileAccessOverride& operator=(const NoFileAccessOverride&) = delete;

private:
    bool dropped_ = false;
};

// A umockdev testbed holding one USB bus of emulated chips. Create it, add every chip, and only
// then open the driver: libusb sees the bus as it stands when it looks. The constructor throws
// when the program does not run under umockdev-wrapper.
class EmulatedBus
{
public:
    EmulatedBus();
    ~EmulatedBus();
    EmulatedBus(const EmulatedBus&) = delete;
    EmulatedBus& operator=(const EmulatedBus&) = delete;

    EmulatedChip& Add(const ChipSetup& setup, const sim::DeviceSetup& device = {});

private:
    UMockdevTestbed* testbed_ = nullptr;
    std::vector<std::unique_ptr<EmulatedChip>> chips_;
    std::vector<UMockdevIoctlBase*> handlers_;
};

} // namespace updater::usb
