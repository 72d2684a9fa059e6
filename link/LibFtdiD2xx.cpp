#include "link/LibFtdiD2xx.h"

#include "link/LibUsbSurvey.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace updater
{

namespace
{

constexpr std::uint8_t kDefaultLatencyMs = 16; // the chips' power-on latency timer
constexpr int kReadMarginMs = 100;             // libusb read time-out beyond the bound
// A write without time-out (D2XX write time-out 0) still gives up: a chip held off by flow
// control (CTS dropped) takes no byte once its transmit buffer is full, and waiting for ever
// would freeze the window. A few seconds is far beyond any frame at the boxes' rates (256 bytes
// take 23 ms at 111111 baud). Once a write has given up, the chip counts as held off: later
// writes wait only a short while for it to take bytes again, so a sequence's retries end in
// bounded time, until a write goes through whole.
constexpr std::uint32_t kStalledWriteMs = 3000;
constexpr std::uint32_t kHeldOffWriteMs = 100;

// Reads string descriptor `index` of `dev` (ASCII). False when the device cannot be opened
// (permissions, gone) or the string cannot be read; an index of 0 is the empty string.
bool ReadUsbString(libusb_device* dev, std::uint8_t index, std::string& text)
{
    text.clear();
    if (index == 0) return true;
    libusb_device_handle* handle = nullptr;
    if (libusb_open(dev, &handle) != 0) return false;
    unsigned char buffer[256] = {};
    const int length = libusb_get_string_descriptor_ascii(handle, index, buffer, sizeof buffer);
    libusb_close(handle);
    if (length < 0) return false;
    text.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    return true;
}

} // namespace

// ---- Pure rules -----------------------------------------------------------------------------

LibFtdiBaudCall PlanLibFtdiBaudRate(std::uint32_t requestedBaud, bool bitbangEnabled)
{
    return LibFtdiBaudCall{static_cast<int>(requestedBaud), bitbangEnabled};
}

int LibUsbReadTimeoutMs(std::uint32_t readTimeoutMs, std::uint8_t latencyMs,
                        std::uint32_t readChunk, std::uint32_t packetSize)
{
    const std::int64_t latency = std::max<std::int64_t>(latencyMs, 1);
    const std::int64_t packets = readChunk / std::max<std::uint32_t>(packetSize, 1) + 1;
    const std::int64_t transferBound = packets * latency;
    const std::int64_t timeout =
        std::max<std::int64_t>(readTimeoutMs, transferBound) + kReadMarginMs;
    return static_cast<int>(std::min<std::int64_t>(timeout, INT_MAX));
}

int LibUsbWriteTimeoutMs(std::uint32_t writeTimeoutMs)
{
    if (writeTimeoutMs == 0) return 1000;
    return static_cast<int>(std::clamp<std::uint32_t>(writeTimeoutMs, 100, INT_MAX));
}

// ---- Devices --------------------------------------------------------------------------------

struct LibFtdiD2xx::Device
{
    ftdi_context* ftdi = nullptr;
    std::uint32_t readTimeoutMs = 0;  // D2XX: 0 = wait for ever
    std::uint32_t writeTimeoutMs = 0; // D2XX: 0 = wait for ever
    std::uint8_t latencyMs = kDefaultLatencyMs;
    bool heldOff = false; // the last write without time-out gave up with bytes unsent

    // Keeps libftdi's own libusb time-outs in step with the D2XX settings.
    void ApplyUsbTimeouts()
    {
        ftdi->usb_read_timeout = LibUsbReadTimeoutMs(
            readTimeoutMs, latencyMs, ftdi->readbuffer_chunksize, ftdi->max_packet_size);
        ftdi->usb_write_timeout = LibUsbWriteTimeoutMs(writeTimeoutMs);
    }
};

LibFtdiD2xx::~LibFtdiD2xx()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (Device* device : open_)
    {
        ftdi_usb_close(device->ftdi);
        ftdi_free(device->ftdi);
        delete device;
    }
    open_.clear();
}

LibFtdiD2xx::Device* LibFtdiD2xx::Find(FtHandle h) const
{
    if (h == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto* device = static_cast<Device*>(h);
    return open_.count(device) != 0 ? device : nullptr;
}

FtStatus LibFtdiD2xx::OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle)
{
    if (handle == nullptr) return FT_INVALID_PARAMETER;
    *handle = nullptr;
    if (arg == nullptr) return FT_INVALID_PARAMETER;
    if (flags != FT_OPEN_BY_DESCRIPTION && flags != FT_OPEN_BY_SERIAL_NUMBER)
        return FT_NOT_SUPPORTED;
    const std::string wanted(static_cast<const char*>(arg));
    return flags == FT_OPEN_BY_DESCRIPTION ? Open(&wanted, nullptr, handle)
                                           : Open(nullptr, &wanted, handle);
}

BusSurvey LibFtdiD2xx::Survey()
{
    return SurveyUsbBus();
}

FtStatus LibFtdiD2xx::OpenBySerial(const char* description, const char* serial, FtHandle* handle)
{
    if (handle == nullptr) return FT_INVALID_PARAMETER;
    *handle = nullptr;
    if (description == nullptr || serial == nullptr) return FT_INVALID_PARAMETER;
    const std::string product(description), number(serial);
    return Open(&product, &number, handle);
}

std::string LibFtdiD2xx::SerialNumber(FtHandle h)
{
    Device* device = Find(h);
    if (device == nullptr || device->ftdi->usb_dev == nullptr) return {};
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(libusb_get_device(device->ftdi->usb_dev), &descriptor) != 0 ||
        descriptor.iSerialNumber == 0)
        return {};
    unsigned char buffer[256] = {};
    const int length = libusb_get_string_descriptor_ascii(
        device->ftdi->usb_dev, descriptor.iSerialNumber, buffer, sizeof buffer);
    if (length < 0) return {};
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

FtStatus LibFtdiD2xx::Open(const std::string* product, const std::string* serial, FtHandle* handle)
{
    // Each device gets its own ftdi context (and with it its own libusb context).
    ftdi_context* ftdi = ftdi_new();
    if (ftdi == nullptr) return FT_OTHER_ERROR; // out of memory, or libusb could not be initialised

    // libftdi's own search needs an exact product id (product 0 matches nothing), so the bus
    // is walked here: vendor 0x0403, any product.
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ftdi->usb_ctx, &list);
    if (count < 0)
    {
        ftdi_free(ftdi);
        return FT_OTHER_ERROR;
    }

    FtStatus status = FT_DEVICE_NOT_FOUND;
    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device* dev = list[i];
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(dev, &descriptor) != 0 ||
            descriptor.idVendor != kFtdiUsbVendorId)
            continue;
        std::string text;
        if (product && (!ReadUsbString(dev, descriptor.iProduct, text) || text != *product))
            continue;
        if (serial && (!ReadUsbString(dev, descriptor.iSerialNumber, text) || text != *serial))
            continue;
        // A match. ftdi_usb_open_dev() detaches ftdi_sio (module_detach_mode is libftdi's
        // default AUTO_DETACH_SIO_MODULE), claims the interface, resets the chip and learns
        // its type and packet size. If this device cannot be opened (already in use), try the
        // next one with the same string.
        if (ftdi_usb_open_dev(ftdi, dev) == 0)
        {
            status = FT_OK;
            break;
        }
        // Some failure paths of ftdi_usb_open_dev() leave the libusb handle open.
        if (ftdi->usb_dev != nullptr)
        {
            libusb_close(ftdi->usb_dev);
            ftdi->usb_dev = nullptr;
        }
        status = FT_DEVICE_NOT_OPENED;
    }
    libusb_free_device_list(list, 1); // the open handle keeps its own reference

    if (status != FT_OK)
    {
        ftdi_free(ftdi);
        return status;
    }

    auto* device = new Device;
    device->ftdi = ftdi;
    unsigned char latency = 0;
    if (ftdi_get_latency_timer(ftdi, &latency) == 0 && latency != 0) device->latencyMs = latency;
    device->ApplyUsbTimeouts();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_.insert(device);
    }
    *handle = device;
    return FT_OK;
}

FtStatus LibFtdiD2xx::SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    return ftdi_set_bitmode(device->ftdi, mask, mode) == 0 ? FT_OK : FT_IO_ERROR;
}

FtStatus LibFtdiD2xx::SetBaudRate(FtHandle h, std::uint32_t baud)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    if (baud == 0 || baud > static_cast<std::uint32_t>(INT_MAX)) return FT_INVALID_BAUD_RATE;

    ftdi_context* ftdi = device->ftdi;
    const LibFtdiBaudCall call = PlanLibFtdiBaudRate(baud, ftdi->bitbang_enabled != 0);
    const unsigned char savedFlag = ftdi->bitbang_enabled;
    if (call.clearBitbangFlag) ftdi->bitbang_enabled = 0;
    const int result = ftdi_set_baudrate(ftdi, call.argument);
    ftdi->bitbang_enabled = savedFlag;

    switch (result)
    {
    case 0:
        return FT_OK;
    case -1:
        return FT_INVALID_BAUD_RATE; // not reachable within 5 %
    default:
        return FT_IO_ERROR; // -2: the control request failed
    }
}

FtStatus LibFtdiD2xx::SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t /*xon*/,
                                     std::uint8_t /*xoff*/)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    int result = 0;
    switch (flow)
    {
    case FT_FLOW_NONE:
        result = ftdi_setflowctrl(device->ftdi, SIO_DISABLE_FLOW_CTRL);
        break;
    case FT_FLOW_RTS_CTS:
        result = ftdi_setflowctrl(device->ftdi, SIO_RTS_CTS_HS);
        break;
    default: // DTR/DSR and XON/XOFF: the boxes use neither

        return FT_INVALID_PARAMETER;
    }
    return result == 0 ? FT_OK : FT_IO_ERROR;
}

FtStatus LibFtdiD2xx::SetLatencyTimer(FtHandle h, std::uint8_t ms)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    if (ms == 0) return FT_INVALID_PARAMETER; // libftdi: 1..255
    if (ftdi_set_latency_timer(device->ftdi, ms) != 0) return FT_IO_ERROR;
    device->latencyMs = ms;
    device->ApplyUsbTimeouts();
    return FT_OK;
}

FtStatus LibFtdiD2xx::SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    ftdi_context* ftdi = device->ftdi;
    // D2XX: the IN transfer size is a multiple of 64 between 64 and 64 KiB; 0 leaves it.
    if (inSize != 0 && (inSize < 64 || inSize > 65536 || inSize % 64 != 0))
        return FT_INVALID_PARAMETER;
    // Setting the read chunk size drops bytes libftdi holds back, so only when it changes.
    if (inSize != 0 && inSize != ftdi->readbuffer_chunksize &&
        ftdi_read_data_set_chunksize(ftdi, inSize) != 0)
        return FT_INSUFFICIENT_RESOURCES;
    // An OUT size of 0 means "leave as is": a write chunk size of 0 would make every write
    // loop for ever.
    if (outSize != 0 && ftdi_write_data_set_chunksize(ftdi, outSize) != 0) return FT_OTHER_ERROR;
    device->ApplyUsbTimeouts();
    return FT_OK;
}

FtStatus LibFtdiD2xx::SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                             std::uint8_t parity)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    ftdi_bits_type ftdiBits;
    switch (bits)
    {
    case 7:
        ftdiBits = BITS_7;
        break;
    case 8:
        ftdiBits = BITS_8;
        break;
    default:
        return FT_INVALID_PARAMETER;
    }
    ftdi_stopbits_type ftdiStop;
    switch (stop)
    {
    case 0:
        ftdiStop = STOP_BIT_1;
        break; // FT_STOP_BITS_1
    case 2:
        ftdiStop = STOP_BIT_2;
        break; // FT_STOP_BITS_2
    default:
        return FT_INVALID_PARAMETER;
    }
    ftdi_parity_type ftdiParity;
    switch (parity)
    {
    case 0:
        ftdiParity = NONE;
        break;
    case 1:
        ftdiParity = ODD;
        break;
    case 2:
        ftdiParity = EVEN;
        break;
    case 3:
        ftdiParity = MARK;
        break;
    case 4:
        ftdiParity = SPACE;
        break;
    default:
        return FT_INVALID_PARAMETER;
    }
    return ftdi_set_line_property(device->ftdi, ftdiBits, ftdiStop, ftdiParity) == 0 ? FT_OK
                                                                                     : FT_IO_ERROR;
}

FtStatus LibFtdiD2xx::SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn,
                               std::uint8_t error, std::uint8_t errorOn)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    if (ftdi_set_event_char(device->ftdi, event, eventOn) != 0) return FT_IO_ERROR;
    if (ftdi_set_error_char(device->ftdi, error, errorOn) != 0) return FT_IO_ERROR;
    return FT_OK;
}

FtStatus LibFtdiD2xx::SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    device->readTimeoutMs = readMs;
    device->writeTimeoutMs = writeMs;
    device->ApplyUsbTimeouts();
    return FT_OK;
}

FtStatus LibFtdiD2xx::Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    if (written == nullptr || (buf == nullptr && n != 0)) return FT_INVALID_PARAMETER;
    *written = 0;

    // The bulk transfers ftdi_write_data() makes (same handle, endpoint and chunk size), done
    // here because on a libusb time-out ftdi_write_data() only says -1 and loses how much of
    // the chunk went, so it could neither report *written exactly nor wait on (write time-out
    // 0) without sending bytes twice. libusb_bulk_transfer() reports the bytes sent even when
    // it times out.
    ftdi_context* ftdi = device->ftdi;
    const auto* bytes = static_cast<const unsigned char*>(buf);
    const std::uint32_t chunk = std::max(ftdi->writebuffer_chunksize, 1u);
    const bool unbounded = device->writeTimeoutMs == 0;
    const std::uint32_t limitMs = !unbounded        ? device->writeTimeoutMs
                                  : device->heldOff ? kHeldOffWriteMs
                                                    : kStalledWriteMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);

    std::uint32_t sent = 0;
    while (sent < n)
    {
        // Rounded up, so the write waits its whole time and never gives up early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break; // timed out: short write
        const int waitMs = static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX));
        const int piece = static_cast<int>(std::min(n - sent, chunk));
        int done = 0;
        // libftdi names the endpoints from the chip's side: in_ep is the chip's input, the
        // computer's bulk OUT endpoint (0x02), which a write goes to.
        const int result = libusb_bulk_transfer(
            ftdi->usb_dev, static_cast<unsigned char>(ftdi->in_ep),
            const_cast<unsigned char*>(bytes + sent), piece, &done, static_cast<unsigned>(waitMs));
        sent += static_cast<std::uint32_t>(std::max(done, 0));
        *written = sent;
        if (result == LIBUSB_ERROR_TIMEOUT)
            continue; // the chip holds back (flow control): wait on until the deadline
        if (result != 0 || done <= 0) return FT_IO_ERROR; // unplugged, or another libusb failure
    }
    if (unbounded) device->heldOff = sent < n;
    return sent == n ? FT_OK : FT_IO_ERROR;
}

FtStatus LibFtdiD2xx::Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    if (got == nullptr || (buf == nullptr && n != 0)) return FT_INVALID_PARAMETER;
    *got = 0;

    // Each ftdi_read_data() returns what is there; with nothing there it returns 0 after the
    // chip's status-only packet, i.e. after one latency period, so this loop waits without
    // spinning. It ends when the count has arrived or the read time-out has run out.
    auto* bytes = static_cast<unsigned char*>(buf);
    const bool forever = device->readTimeoutMs == 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(device->readTimeoutMs);
    std::uint32_t received = 0;
    while (received < n)
    {
        const int want = static_cast<int>(
            std::min<std::uint32_t>(n - received, static_cast<std::uint32_t>(INT_MAX)));
        const int result = ftdi_read_data(device->ftdi, bytes + received, want);
        if (result < 0)
        {
            *got = received;
            return FT_IO_ERROR; // libusb error, unplugging included
        }
        received += static_cast<std::uint32_t>(result);
        *got = received;
        if (received >= n) break;
        if (!forever && std::chrono::steady_clock::now() >= deadline)
            break; // time-out: FT_OK with what came
    }
    return FT_OK;
}

FtStatus LibFtdiD2xx::Purge(FtHandle h, std::uint32_t mask)
{
    Device* device = Find(h);
    if (device == nullptr) return FT_INVALID_HANDLE;
    int result = 0;
    switch (mask & (FT_PURGE_RX | FT_PURGE_TX))
    {
    case FT_PURGE_RX | FT_PURGE_TX:
        result = ftdi_tcioflush(device->ftdi);
        break;
    case FT_PURGE_RX:
        result = ftdi_tciflush(device->ftdi);
        break;
    case FT_PURGE_TX:
        result = ftdi_tcoflush(device->ftdi);
        break;
    default:
        return FT_OK; // nothing asked
    }
    return result == 0 ? FT_OK : FT_IO_ERROR;
}

FtStatus LibFtdiD2xx::Close(FtHandle h)
{
    Device* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = h != nullptr ? open_.find(static_cast<Device*>(h)) : open_.end();
        if (it == open_.end()) return FT_INVALID_HANDLE;
        device = *it;
        open_.erase(it);
    }
    // ftdi_usb_close() fails only to release an interface of a device already gone; the
    // handle is closed and freed either way.
    ftdi_usb_close(device->ftdi);
    ftdi_free(device->ftdi);
    delete device;
    return FT_OK;
}

std::string LibFtdiD2xx::Version() const
{
    const ftdi_version_info info = ftdi_get_library_version();
    return info.version_str ? info.version_str : "";
}

} // namespace updater
