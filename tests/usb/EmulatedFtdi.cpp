#include "usb/EmulatedFtdi.h"

#include <umockdev.h>

#include <linux/capability.h>
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace updater::usb
{

namespace
{
constexpr std::uint8_t kStatusB0 = 0x01; // the low nibble the chips always send
constexpr std::uint8_t kCtsBit = 0x10;
constexpr std::uint8_t kDsrBit = 0x20;
constexpr std::uint8_t kTransmitterEmpty = 0x60; // THRE and TEMT
constexpr std::size_t kPacket = 64;
constexpr std::size_t kPacketData = kPacket - 2;
constexpr std::uint8_t kBulkIn = 0x81, kBulkOut = 0x02;

// Bytes as umockdev's binary attributes want them: hex digits without spaces.
std::string HexAttribute(const std::vector<std::uint8_t>& bytes)
{
    std::string s = sim::Hex(bytes);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

std::vector<std::uint8_t> StringDescriptor(const std::string& text)
{
    std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (char c : text)
    {
        d.push_back(static_cast<std::uint8_t>(c));
        d.push_back(0);
    }
    return d;
}

gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer chip)
{
    return static_cast<EmulatedChip*>(chip)->HandleIoctl(client) ? TRUE : FALSE;
}

// The rate a box's line runs at.
double LineRate(BoxKind box)
{
    return box == BoxKind::SerialLink ? 125000.0 : 111111.0;
}
} // namespace

const char* ChipName(ChipType type)
{
    return type == ChipType::FT232R ? "FT232R" : "FT230X";
}

EmulatedChip::EmulatedChip(const ChipSetup& setup, const sim::DeviceSetup& device, int busNumber,
                           int deviceNumber)
    : setup_(setup), device_(std::make_unique<sim::SimDevice>(device)), bus_(busNumber),
      devnum_(deviceNumber), driverBound_(setup.kernelDriver)
{
    if (setup_.productId == 0) setup_.productId = setup_.type == ChipType::FT232R ? 0x6001 : 0x6015;
}

EmulatedChip::~EmulatedChip()
{
    for (auto* list : {&urbs_, &discarded_})
        for (auto& urb : *list)
            if (urb.data) umockdev_ioctl_data_unref(urb.data);
}

std::string EmulatedChip::DevNode() const
{
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", bus_, devnum_);
    return node;
}

std::string EmulatedChip::Descriptors() const
{
    const std::uint16_t bcd = setup_.type == ChipType::FT232R ? 0x0600 : 0x1000;
    const std::uint16_t pid = setup_.productId;
    const std::vector<std::uint8_t> d{
        // device: USB 2.0, vendor class per interface, 64-byte control endpoint
        0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x03, 0x04, static_cast<std::uint8_t>(pid),
        static_cast<std::uint8_t>(pid >> 8), static_cast<std::uint8_t>(bcd),
        static_cast<std::uint8_t>(bcd >> 8), 1, 2, 3, 1,
        // configuration 1, one interface, bus powered 90 mA
        0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xA0, 0x2D,
        // interface 0: two bulk endpoints, vendor specific
        0x09, 0x04, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0x02,
        // endpoint 0x81 bulk IN, 0x02 bulk OUT, 64 bytes
        0x07, 0x05, kBulkIn, 0x02, 0x40, 0x00, 0x00, 0x07, 0x05, kBulkOut, 0x02, 0x40, 0x00, 0x00};
    return HexAttribute(d);
}

// ---- the test's side ----

void EmulatedChip::SetCts(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cts_ = on;
}

void EmulatedChip::DropCtsAt(int exchange)
{
    std::lock_guard<std::mutex> lock(mutex_);
    dropCtsAt_ = exchange;
}

void EmulatedChip::Connect(const sim::DeviceSetup& device)
{
    std::lock_guard<std::mutex> lock(mutex_);
    device_ = std::make_unique<sim::SimDevice>(device);
}

void EmulatedChip::Unplug()
{
    std::lock_guard<std::mutex> lock(mutex_);
    unplugged_ = true;
    // The kernel ends every transfer in flight; they are reaped with an error.
    for (auto& urb : urbs_)
        if (!urb.done)
        {
            urb.done = true;
            urb.status = -ESHUTDOWN;
        }
}

void EmulatedChip::Inject(const std::vector<std::uint8_t>& bytes, int delayMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = Clock::now() + std::chrono::milliseconds(delayMs);
    for (auto b : bytes) rx_.push_back({at, b});
}

std::vector<VendorRequest> EmulatedChip::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void EmulatedChip::ClearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

double EmulatedChip::ActualBaud() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return Baud();
}

bool EmulatedChip::KernelDriverBound() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return driverBound_;
}

bool EmulatedChip::Claimed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return claimed_;
}

std::size_t EmulatedChip::HeldForDevice() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return tx_.size();
}

std::size_t EmulatedChip::BytesToDevice() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesToDevice_;
}

int EmulatedChip::InTransfers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return inTransfers_;
}

// ---- the chip ----

std::uint8_t EmulatedChip::ModemStatus() const
{
    return static_cast<std::uint8_t>(kStatusB0 | kDsrBit | (cts_ ? kCtsBit : 0));
}

double EmulatedChip::Baud() const
{
    if (!baudSet_) return 0;
    // The divisor n + fraction of 3 MHz: 14 bits of n, a 3-bit fraction code in bits 14-15 of
    // the value and bit 0 of the index. 0 and 1 are the special rates 3 and 2 MBaud.
    static const double kFraction[8] = {0, 0.5, 0.25, 0.125, 0.375, 0.625, 0.75, 0.875};
    const int n = baudValue_ & 0x3FFF;
    const int code = (baudValue_ >> 14) | ((baudIndex_ & 1) << 2);
    if (n == 0 && code == 0) return 3'000'000.0;
    if (n == 1 && code == 0) return 2'000'000.0;
    return 3'000'000.0 / (n + kFraction[code]);
}

bool EmulatedChip::LineMatches() const
{
    if (!baudSet_ || lineValue_ != 0x0008) return false; // 8 bits, no parity, 1 stop, no break
    const double line = LineRate(setup_.box);
    return std::fabs(Baud() - line) <= 0.03 * line;
}

void EmulatedChip::ToSerial(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty()) return;
    bytesToDevice_ += bytes.size();
    const auto now = Clock::now();
    if (setup_.box == BoxKind::SerialLink)
        for (auto b : bytes) rx_.push_back({now, b});
    if (!LineMatches()) return; // the device hears noise and answers nothing
    std::vector<sim::Exchange> exchanges;
    device_->Receive(bytes.data(), bytes.size(), exchanges);
    for (const auto& ex : exchanges)
    {
        if (ex.index == dropCtsAt_) cts_ = false;
        if (ex.unplug)
        {
            unplugged_ = true;
            for (auto& urb : urbs_)
                if (!urb.done)
                {
                    urb.done = true;
                    urb.status = -ESHUTDOWN;
                }
            return;
        }
        for (std::size_t i = 0; i < ex.reply.size(); ++i)
        {
            const bool late = ex.splitAt >= 0 && i >= static_cast<std::size_t>(ex.splitAt);
            rx_.push_back(
                {now + std::chrono::microseconds(late ? ex.splitDelayUs : 0), ex.reply[i]});
        }
    }
}

bool EmulatedChip::TakeOut(Urb& urb)
{
    std::size_t n = urb.out.size();
    if (CtsHolds()) n = std::min(n, TxCapacity() - tx_.size());
    std::vector<std::uint8_t> taken(urb.out.begin(), urb.out.begin() + static_cast<long>(n));
    urb.out.erase(urb.out.begin(), urb.out.begin() + static_cast<long>(n));
    urb.actual += static_cast<int>(n);
    if (CtsHolds())
        tx_.insert(tx_.end(), taken.begin(), taken.end());
    else
        ToSerial(taken);
    return urb.out.empty();
}

std::size_t EmulatedChip::Released(Clock::time_point now) const
{
    std::size_t n = 0;
    while (n < rx_.size() && rx_[n].at <= now) ++n;
    return n;
}

bool EmulatedChip::FillIn(Urb& urb, Clock::time_point now)
{
    std::size_t waiting = Released(now);
    const bool timerRanOut = now - lastInPacket_ >= std::chrono::milliseconds(latencyMs_);
    if (waiting < kPacketData && !timerRanOut) return false;
    std::size_t room = static_cast<std::size_t>(urb.actual); // the transfer's length
    std::vector<std::uint8_t> data;
    while (room >= 2)
    {
        const std::size_t n = std::min({kPacketData, waiting, room - 2});
        data.push_back(ModemStatus());
        data.push_back(tx_.empty() ? kTransmitterEmpty : 0x00);
        for (std::size_t i = 0; i < n; ++i)
        {
            data.push_back(rx_.front().byte);
            rx_.pop_front();
        }
        waiting -= n;
        room -= n + 2;
        if (n < kPacketData) break; // a short packet ends the transfer
        if (waiting == 0)
        {
            // After a full packet with nothing more, the next latency tick sends status only.
            if (room >= 2)
            {
                data.push_back(ModemStatus());
                data.push_back(tx_.empty() ? kTransmitterEmpty : 0x00);
            }
            break;
        }
    }
    lastInPacket_ = now;
    ++inTransfers_;
    urb.inData = std::move(data);
    urb.actual = static_cast<int>(urb.inData.size());
    urb.done = true;
    return true;
}

void EmulatedChip::Progress(Clock::time_point now)
{
    if (unplugged_) return;
    if (!CtsHolds() && !tx_.empty())
    {
        std::vector<std::uint8_t> held(tx_.begin(), tx_.end());
        tx_.clear();
        ToSerial(held);
        if (unplugged_) return;
    }
    for (auto& urb : urbs_)
        if (!urb.done && !urb.in && !urb.control)
        {
            if (!TakeOut(urb)) break; // later OUT transfers wait behind this one
            urb.done = true;
            if (unplugged_) return;
        }
    for (auto& urb : urbs_)
        if (!urb.done && urb.in)
        {
            FillIn(urb, now);
            break;
        }
}

int EmulatedChip::StandardRequest(std::uint8_t request, std::uint16_t value, std::uint16_t length,
                                  std::vector<std::uint8_t>& in)
{
    switch (request)
    {
    case 0x00: // GET_STATUS
        in = {0, 0};
        break;
    case 0x06: // GET_DESCRIPTOR
    {
        const int type = value >> 8, index = value & 0xFF;
        if (type != 3) return -EPIPE; // device and configuration come from sysfs
        if (index == 0)
            in = {4, 3, 0x09, 0x04}; // English (United States)
        else if (index == 1)
            in = StringDescriptor("FTDI");
        else if (index == 2)
            in = StringDescriptor(setup_.product);
        else if (index == 3)
            in = StringDescriptor(setup_.serial);
        else
            return -EPIPE;
        break;
    }
    case 0x08: // GET_CONFIGURATION
        in = {1};
        break;
    case 0x09: // SET_CONFIGURATION
        break;
    default:
        return -EPIPE;
    }
    if (in.size() > length) in.resize(length);
    return static_cast<int>(in.size());
}

int EmulatedChip::Control(std::uint8_t type, std::uint8_t request, std::uint16_t value,
                          std::uint16_t index, std::uint16_t length, std::vector<std::uint8_t>& in)
{
    in.clear();
    if ((type & 0x60) == 0x00) return StandardRequest(request, value, length, in);
    if ((type & 0x60) != 0x40) return -EPIPE;
    requests_.push_back({type, request, value, index});
    switch (request)
    {
    case 0x00: // reset / purge
        if (value == 0)
        {
            tx_.clear();
            rx_.clear();
            flowRtsCts_ = false;
        }
        else if (value == 1)
            tx_.clear(); // data from the computer waiting for the serial side
        else if (value == 2)
            rx_.clear(); // data from the serial side waiting for the computer
        break;
    case 0x01: // modem control (DTR, RTS)
    case 0x06: // event character
    case 0x07: // error character
    case 0x0B: // bit mode
        break;
    case 0x02: // flow control: the mode in the index's high byte
        flowRtsCts_ = (index & 0xFF00) == 0x0100;
        break;
    case 0x03:
        baudValue_ = value;
        baudIndex_ = index;
        baudSet_ = true;
        break;
    case 0x04:
        lineValue_ = value;
        break;
    case 0x05: // poll modem status
        in = {ModemStatus(), static_cast<std::uint8_t>(tx_.empty() ? kTransmitterEmpty : 0)};
        break;
    case 0x09:
        latencyMs_ = static_cast<std::uint8_t>(std::max(1, value & 0xFF));
        break;
    case 0x0A:
        in = {latencyMs_};
        break;
    case 0x0C: // read pins
        in = {0};
        break;
    case 0x90: // read EEPROM word: blank
        in = {0xFF, 0xFF};
        break;
    default:
        return -EPIPE;
    }
    if (in.size() > length) in.resize(length);
    return static_cast<int>(in.size());
}

void EmulatedChip::Complete(UMockdevIoctlClient* client, long result, int error)
{
    umockdev_ioctl_client_complete(client, result, error);
}

bool EmulatedChip::HandleIoctl(UMockdevIoctlClient* client)
{
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const bool reap = request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB;

    std::unique_lock<std::mutex> lock(mutex_);
    if (unplugged_ && !reap)
    {
        Complete(client, -1, ENODEV);
        return true;
    }

    switch (request)
    {
    case USBDEVFS_GET_CAPABILITIES:
    {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(std::uint32_t), nullptr);
        const std::uint32_t caps = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                   USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
        std::memcpy(d->data, &caps, sizeof caps);
        umockdev_ioctl_data_unref(d);
        Complete(client, 0, 0);
        return true;
    }
    case USBDEVFS_CLAIMINTERFACE:
        // The interface cannot be claimed while another driver or program holds it.
        if (setup_.busy || driverBound_ || claimed_)
        {
            Complete(client, -1, EBUSY);
            return true;
        }
        claimed_ = true;
        Complete(client, 0, 0);
        return true;
    case USBDEVFS_RELEASEINTERFACE:
        claimed_ = false;
        Complete(client, 0, 0);
        return true;
    case USBDEVFS_GETDRIVER:
    {
        UMockdevIoctlData* d =
            umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
        auto* g = reinterpret_cast<usbdevfs_getdriver*>(d->data);
        // A program's claim, another's (busy) or one made through this testbed by any process,
        // shows as the kernel's usbfs driver.
        const char* name = setup_.busy || claimed_ ? "usbfs" : driverBound_ ? "ftdi_sio" : nullptr;
        if (name != nullptr) std::snprintf(g->driver, sizeof g->driver, "%s", name);
        umockdev_ioctl_data_unref(d);
        Complete(client, name ? 0 : -1, name ? 0 : ENODATA);
        return true;
    }
    case USBDEVFS_IOCTL:
    {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_ioctl), nullptr);
        const int code = reinterpret_cast<usbdevfs_ioctl*>(d->data)->ioctl_code;
        umockdev_ioctl_data_unref(d);
        if (code != static_cast<int>(USBDEVFS_DISCONNECT))
            Complete(client, -1, ENOTTY);
        else if (setup_.busy || !driverBound_)
            Complete(client, -1, ENODATA);
        else
        {
            driverBound_ = false;
            Complete(client, 0, 0);
        }
        return true;
    }
    case USBDEVFS_RESET:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
        Complete(client, 0, 0);
        return true;
    case USBDEVFS_CONTROL:
    {
        UMockdevIoctlData* d =
            umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_ctrltransfer), nullptr);
        const auto* c = reinterpret_cast<usbdevfs_ctrltransfer*>(d->data);
        std::vector<std::uint8_t> in;
        const int r = Control(c->bRequestType, c->bRequest, c->wValue, c->wIndex, c->wLength, in);
        if (r > 0 && (c->bRequestType & 0x80))
        {
            UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
                d, offsetof(usbdevfs_ctrltransfer, data), c->wLength, nullptr);
            std::memcpy(buffer->data, in.data(), in.size());
            umockdev_ioctl_data_unref(buffer);
        }
        umockdev_ioctl_data_unref(d);
        Complete(client, r < 0 ? -1 : r, r < 0 ? -r : 0);
        return true;
    }
    case USBDEVFS_SUBMITURB:
    {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
        auto* u = reinterpret_cast<usbdevfs_urb*>(d->data);
        UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
            d, offsetof(usbdevfs_urb, buffer), static_cast<gsize>(u->buffer_length), nullptr);
        Urb urb;
        urb.data = d;
        urb.clientAddress = d->client_addr;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer->data);
        if (u->type == USBDEVFS_URB_TYPE_CONTROL && u->buffer_length >= 8)
        {
            urb.control = true;
            std::uint16_t value, index, length;
            std::memcpy(&value, bytes + 2, 2);
            std::memcpy(&index, bytes + 4, 2);
            std::memcpy(&length, bytes + 6, 2);
            std::vector<std::uint8_t> in;
            const int r = Control(bytes[0], bytes[1], value, index, length, in);
            urb.status = r < 0 ? r : 0;
            urb.inData = in;
            urb.actual = r < 0 ? 0 : r;
            urb.in = (bytes[0] & 0x80) != 0;
            urb.done = true;
        }
        else if (u->type == USBDEVFS_URB_TYPE_BULK && u->endpoint == kBulkOut)
            urb.out.assign(bytes, bytes + u->buffer_length); // a copy: the client's stays as is
        else if (u->type == USBDEVFS_URB_TYPE_BULK && u->endpoint == kBulkIn)
        {
            urb.in = true;
            urb.actual = u->buffer_length; // the room, until the transfer is filled
        }
        else
        {
            umockdev_ioctl_data_unref(buffer);
            umockdev_ioctl_data_unref(d);
            Complete(client, -1, EINVAL);
            return true;
        }
        umockdev_ioctl_data_unref(buffer); // d keeps its resolved buffer
        urbs_.push_back(std::move(urb));
        Progress(Clock::now());
        Complete(client, 0, 0);
        return true;
    }
    case USBDEVFS_DISCARDURB:
    {
        const unsigned long address = *reinterpret_cast<unsigned long*>(arg->data);
        auto it =
            std::find_if(urbs_.begin(), urbs_.end(),
                         [address](const Urb& u) { return u.clientAddress == address && !u.done; });
        if (it == urbs_.end())
        {
            Complete(client, -1, EINVAL);
            return true;
        }
        it->status = -ENOENT;
        it->done = true;
        discarded_.push_back(std::move(*it));
        urbs_.erase(it);
        Complete(client, 0, 0);
        return true;
    }
    default:
        break;
    }

    if (!reap)
    {
        std::fprintf(stderr, "emulated %s: ioctl 0x%lx not handled\n", ChipName(setup_.type),
                     request);
        Complete(client, -1, ENOTTY);
        return true;
    }

    // Reaping: a cancelled transfer first, then the first finished one.
    const auto now = Clock::now();
    Progress(now);
    std::deque<Urb>* from = &discarded_;
    auto it = discarded_.begin();
    if (it == discarded_.end())
    {
        from = &urbs_;
        it = std::find_if(urbs_.begin(), urbs_.end(), [](const Urb& u) { return u.done; });
    }
    if (it == from->end())
    {
        if (unplugged_)
        {
            Complete(client, -1, ENODEV);
            return true;
        }
        // Nothing yet. A real node would let the caller sleep in poll(); the emulated one is a
        // plain file, so wait a little here rather than let libusb spin.
        // libusb also reaps once more after each completion: only a transfer still waiting
        // on the chip calls for the pause.
        auto wait = std::chrono::microseconds(0);
        if (!urbs_.empty())
        {
            wait = std::chrono::microseconds(500);
            if (std::any_of(urbs_.begin(), urbs_.end(), [](const Urb& u) { return u.in; }))
            {
                const auto due = lastInPacket_ + std::chrono::milliseconds(latencyMs_);
                wait = std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(due - now),
                                  std::chrono::microseconds(50), wait);
            }
        }
        lock.unlock();
        if (wait.count() > 0) std::this_thread::sleep_for(wait);
        Complete(client, -1, EAGAIN);
        return true;
    }
    Urb urb = std::move(*it);
    from->erase(it);
    auto* u = reinterpret_cast<usbdevfs_urb*>(urb.data->data);
    u->status = urb.status;
    u->actual_length = urb.actual;
    if (urb.in && !urb.inData.empty())
    {
        // A control transfer's data follows its 8-byte setup packet.
        const std::size_t at = urb.control ? 8 : 0;
        const std::size_t room = static_cast<std::size_t>(std::max(u->buffer_length, 0));
        if (room > at)
            std::memcpy(static_cast<std::uint8_t*>(u->buffer) + at, urb.inData.data(),
                        std::min(urb.inData.size(), room - at));
    }
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
    umockdev_ioctl_data_set_ptr(pointer, 0, urb.data);
    umockdev_ioctl_data_unref(pointer);
    umockdev_ioctl_data_unref(urb.data);
    Complete(client, 0, 0);
    return true;
}

// ---- file access ----

namespace
{
// The calling thread's capabilities (capget and capset act on one thread).
bool Capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
} // namespace

NoFileAccessOverride::NoFileAccessOverride()
{
    __user_cap_data_struct data[2]{};
    if (geteuid() != 0 || !Capabilities(data, false)) return;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = Capabilities(data, true);
}

NoFileAccessOverride::~NoFileAccessOverride()
{
    __user_cap_data_struct data[2]{};
    if (!dropped_ || !Capabilities(data, false)) return;
    data[0].effective |=
        data[0].permitted & ((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    Capabilities(data, true);
}

// ---- the bus ----

EmulatedBus::EmulatedBus() : testbed_(umockdev_testbed_new())
{
    // Known only once a testbed exists. Without the preloaded library libusb would look at the
    // machine's real bus.
    if (!umockdev_in_mock_environment())
    {
        g_object_unref(testbed_);
        throw std::runtime_error("the USB tests must run under umockdev-wrapper");
    }
    // The root hub: the parent of every chip, never opened.
    umockdev_testbed_add_from_string(testbed_,
                                     "P: /devices/usb1\n"
                                     "N: bus/usb/001/001\n"
                                     "E: SUBSYSTEM=usb\n"
                                     "E: DEVTYPE=usb_device\n"
                                     "E: DRIVER=usb\n"
                                     "E: BUSNUM=001\n"
                                     "E: DEVNUM=001\n"
                                     "E: DEVNAME=/dev/bus/usb/001/001\n"
                                     "A: busnum=1\\n\n"
                                     "A: devnum=1\\n\n"
                                     "A: bConfigurationValue=1\\n\n"
                                     "A: speed=480\\n\n"
                                     "H: descriptors=12010002090001406b1d020006050302010109021900"
                                     "010100e0000904000001090000000705810304000c\n",
                                     nullptr);
}

EmulatedBus::~EmulatedBus()
{
    g_object_unref(testbed_); // stops the ioctl handlers
    for (auto* handler : handlers_) g_object_unref(handler);
}

EmulatedChip& EmulatedBus::Add(const ChipSetup& setup, const sim::DeviceSetup& device)
{
    const int port = static_cast<int>(chips_.size()) + 1;
    chips_.push_back(std::make_unique<EmulatedChip>(setup, device, 1, port + 1));
    EmulatedChip& chip = *chips_.back();

    // The handler first: libusb may open the node as soon as the device appears.
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(OnIoctl), &chip);
    handlers_.push_back(handler);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, chip.DevNode().c_str(), handler, &error))
    {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot attach to " + chip.DevNode() + ": " + message);
    }

    char text[1024];
    std::snprintf(text, sizeof text,
                  "P: /devices/usb1/1-%d\n"
                  "N: bus/usb/001/%03d\n"
                  "E: SUBSYSTEM=usb\n"
                  "E: DEVTYPE=usb_device\n"
                  "E: DRIVER=usb\n"
                  "E: BUSNUM=001\n"
                  "E: DEVNUM=%03d\n"
                  "E: DEVNAME=/dev/bus/usb/001/%03d\n"
                  "A: busnum=1\\n\n"
                  "A: devnum=%d\\n\n"
                  "A: bConfigurationValue=1\\n\n"
                  "A: speed=12\\n\n"
                  "A: product=%s\\n\n"
                  "H: descriptors=%s\n",
                  port, port + 1, port + 1, port + 1, port + 1, setup.product.c_str(),
                  chip.Descriptors().c_str());
    if (!umockdev_testbed_add_from_string(testbed_, text, &error))
    {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot add " + chip.DevNode() + ": " + message);
    }
    if (setup.denied)
    {
        gchar* root = umockdev_testbed_get_root_dir(testbed_);
        const std::string node = std::string(root) + chip.DevNode();
        g_free(root);
        chmod(node.c_str(), 0);
    }
    return chip;
}

} // namespace updater::usb
