/*
 * Simulates the USB serial box that the updater's driver calls go through, with a simulated device
 * behind it and a simulated clock. Write passes the bytes, after optional noise, to the device and
 * queues each reply byte in rx_ with its arrival time. When timing is on, that time comes from the
 * baud rate, the latency timer and the device turnaround. Read drains the queue up to its deadline
 * and advances the clock. Enter gates every handle call: forced statuses first, then unplugging,
 * then the handle check. Each call is recorded as a DriverCall, which CallNames, Calls and Frames
 * read back.
 */
#include "sim/SimBox.h"

#include <algorithm>
#include <cstring>

namespace updater::sim
{

namespace
{
// Each write costs one USB frame of simulated time when wire timing is on.
constexpr std::uint64_t kUsbFrameUs = 1000;
}

SimBox::SimBox(BoxKind k, DeviceSetup setup) : kind(k), device(std::make_unique<SimDevice>(setup))
{
}

void SimBox::Unplug()
{
    // Queued arrivals are dropped, so bytes still in flight never reach a later read; open stays
    // set until Close.
    unplugged = true;
    rx_.clear();
}

void SimBox::Inject(const std::vector<std::uint8_t>& bytes, std::uint64_t delayUs)
{
    for (auto b : bytes) rx_.push_back({clock.NowUs() + delayUs, b});
}

std::uint64_t SimBox::WireUs(std::size_t bytes) const
{
    if (!clock.timing.wireTimed || baud == 0) return 0;
    // For example, at 9600 baud a 12-byte frame takes 12 * 10 * 1000000 / 9600 = 12500 µs.
    return bytes * 10 * 1'000'000ull / baud; // 8N1: ten bits a byte
}

FtStatus SimBox::Log(DriverCall call)
{
    call.atUs = clock.NowUs();
    const FtStatus result = call.result;
    // The call's result is returned even when logging is off, so callers see the same status
    // either way.
    if (keepLog) log.push_back(std::move(call));
    return result;
}

std::optional<sim::FaultKind> SimBox::DriverFault(bool write)
{
    return device ? device->DrawDriverFault(write) : std::nullopt;
}

FtStatus SimBox::DriverErrorStatus()
{
    // The status 4 that the link tolerates while a reply is assembled, or another error.
    return device && device->Random() % 2 ? FT_IO_ERROR : FT_OTHER_ERROR;
}

FtStatus SimBox::Enter(const char* name, FtHandle h)
{
    auto it = forced.find(name);
    if (it != forced.end() && it->second.times != 0)
    {
        // While after is above zero, the call is let through to the normal checks. Afterwards
        // times counts the forced results, and a negative times keeps forcing on every later call.
        if (it->second.after > 0)
            --it->second.after;
        else
        {
            if (it->second.times > 0) --it->second.times;
            return it->second.status;
        }
    }
    // Forced statuses win over unplugging; an unplugged box answers every other call with an I/O
    // error before the handle is checked.
    if (unplugged) return FT_IO_ERROR;
    if (!open || h != &handleTag_) return FT_INVALID_HANDLE;
    return FT_OK;
}

FtStatus SimBox::OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle)
{
    DriverCall call{"OpenEx", {flags}};
    call.text = arg ? static_cast<const char*>(arg) : "";
    auto it = forced.find("OpenEx");
    if (it != forced.end() && it->second.times != 0)
    {
        // OpenEx honours only the times count of a forced entry, never its after count.
        if (it->second.times > 0) --it->second.times;
        call.result = it->second.status;
    }
    else if (kind == BoxKind::None || unplugged || flags != FT_OPEN_BY_DESCRIPTION ||
             call.text != BoxDescription(kind))
        call.result = FT_DEVICE_NOT_FOUND;
    else if (open || refusal)
        call.result = FT_DEVICE_NOT_OPENED; // already open elsewhere, or refused
    else
    {
        // Opening drops anything still queued and queues waitingAtOpen afresh, as bytes already
        // waiting in the box.
        open = true;
        *handle = &handleTag_;
        rx_.clear();
        Inject(waitingAtOpen);
    }
    return Log(std::move(call));
}

FtStatus SimBox::OpenBySerial(const char* description, const char* serialNumber, FtHandle* handle)
{
    // The handle is cleared first, so a failed open never leaves an earlier value. A matching
    // serial falls through to OpenEx, which logs its own call.
    if (handle) *handle = nullptr;
    if (description == nullptr || serialNumber == nullptr || serial != serialNumber)
    {
        DriverCall call{"OpenBySerial"};
        call.text = description ? description : "";
        call.result = FT_DEVICE_NOT_FOUND;
        return Log(std::move(call));
    }
    return OpenEx(description, FT_OPEN_BY_DESCRIPTION, handle);
}

std::string SimBox::SerialNumber(FtHandle h)
{
    return open && h == &handleTag_ ? serial : std::string();
}

BusSurvey SimBox::Survey()
{
    BusSurvey survey;
    survey.looked = true;
    if (kind != BoxKind::None && !unplugged)
    {
        SeenDevice box;
        // The box shows a fixed product id and location. A refusal, when set, replaces the
        // Openable access the survey otherwise reports.
        box.productId = 0x6001;
        box.location = "bus 1 port 1";
        box.product = BoxDescription(kind);
        box.serial = serial;
        box.chip = "FT232R";
        box.access = refusal.value_or(DeviceAccess::Openable);
        if (box.access == DeviceAccess::KernelDriver)
        {
            box.kernelDriver = "ftdi_sio";
            box.serialPort = "/dev/ttyUSB0";
        }
        if (box.access == DeviceAccess::Failed) box.detail = "LIBUSB_ERROR_IO";
        survey.devices.push_back(box);
    }
    survey.devices.insert(survey.devices.end(), otherDevices.begin(), otherDevices.end());
    return survey;
}

FtStatus SimBox::SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode)
{
    DriverCall call{"SetBitMode", {mask, mode}};
    call.result = Enter("SetBitMode", h);
    if (call.result == FT_OK)
    {
        // A bit-bang call records a CBUS2 level only when bit 6 of the mask makes that pin an
        // output, taking the level from bit 2. A bit-mode reset records -1.
        if (mode == FT_BITMODE_CBUS_BITBANG && (mask & 0x40))
            cbus2.emplace_back(clock.NowUs(), (mask & 0x04) ? 1 : 0);
        else if (mode == FT_BITMODE_RESET)
            cbus2.emplace_back(clock.NowUs(), -1); // released
    }
    return Log(std::move(call));
}

FtStatus SimBox::SetBaudRate(FtHandle h, std::uint32_t rate)
{
    DriverCall call{"SetBaudRate", {rate}};
    call.result = Enter("SetBaudRate", h);
    if (call.result == FT_OK) baud = rate;
    return Log(std::move(call));
}

FtStatus SimBox::SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t xon, std::uint8_t xoff)
{
    DriverCall call{"SetFlowControl", {flow, xon, xoff}};
    call.result = Enter("SetFlowControl", h);
    return Log(std::move(call));
}

FtStatus SimBox::SetLatencyTimer(FtHandle h, std::uint8_t ms)
{
    DriverCall call{"SetLatencyTimer", {ms}};
    call.result = Enter("SetLatencyTimer", h);
    if (call.result == FT_OK) latencyMs = ms;
    return Log(std::move(call));
}

FtStatus SimBox::SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize)
{
    DriverCall call{"SetUSBParameters", {inSize, outSize}};
    call.result = Enter("SetUSBParameters", h);
    return Log(std::move(call));
}

FtStatus SimBox::SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                        std::uint8_t parity)
{
    DriverCall call{"SetDataCharacteristics", {bits, stop, parity}};
    call.result = Enter("SetDataCharacteristics", h);
    return Log(std::move(call));
}

FtStatus SimBox::SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn, std::uint8_t error,
                          std::uint8_t errorOn)
{
    DriverCall call{"SetChars", {event, eventOn, error, errorOn}};
    call.result = Enter("SetChars", h);
    return Log(std::move(call));
}

FtStatus SimBox::SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs)
{
    DriverCall call{"SetTimeouts", {readMs, writeMs}};
    call.result = Enter("SetTimeouts", h);
    if (call.result == FT_OK)
    {
        readTimeoutMs = readMs;
        writeTimeoutMs_ = writeMs;
    }
    return Log(std::move(call));
}

FtStatus SimBox::Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written)
{
    DriverCall call{"Write", {n}};
    if (written) *written = 0;
    call.result = Enter("Write", h);
    // A negative unplugAfterExchanges disables the planned unplug. Otherwise the first write after
    // the device has seen that many exchanges unplugs the box and fails with an I/O error, sending
    // nothing.
    if (call.result == FT_OK && device && unplugAfterExchanges >= 0 &&
        device->ExchangeCount() >= unplugAfterExchanges)
    {
        Unplug();
        call.result = FT_IO_ERROR;
    }
    if (call.result != FT_OK) return Log(std::move(call));

    // The fault is drawn before any bytes move, so a WriteErrorAfterSend still delivers the whole
    // frame.
    const auto fault = DriverFault(true);
    // Each queued count caps one write, as a short write. written reports the capped count, and
    // only those bytes reach the device.
    if (!writeCounts.empty())
    {
        n = std::min(n, writeCounts.front());
        writeCounts.pop_front();
    }
    const auto* sent = static_cast<const std::uint8_t*>(buf);
    if (keepLog) call.bytes.assign(sent, sent + n);
    // What reaches the device (and the Serial Link's echo) is what the line delivers.
    std::vector<std::uint8_t> line;
    const std::uint8_t* bytes = sent;
    // Noise is keyed to the exchange this write starts, the device's count plus one. It alters a
    // copy, so the logged bytes stay as the caller sent them.
    if (device && device->NoisyAt(device->ExchangeCount() + 1))
    {
        line.assign(sent, sent + n);
        device->noise.Pass(line.data(), n);
        bytes = line.data();
    }
    if (written) *written = n;
    bytesOut += n;
    if (clock.timing.wireTimed) clock.Advance(kUsbFrameUs);
    const std::uint64_t sentAt = clock.NowUs() + WireUs(n);
    const std::uint64_t latencyUs = clock.timing.wireTimed ? latencyMs * 1000ull : 0;
    // A SerialLink box echoes every byte it sends, arriving once the byte is on the wire plus the
    // latency timer.
    if (kind == BoxKind::SerialLink)
        for (std::uint32_t i = 0; i < n; ++i) rx_.push_back({sentAt + latencyUs, bytes[i]});

    if (device)
    {
        std::vector<Exchange> exchanges;
        device->Receive(bytes, n, exchanges);
        for (const auto& ex : exchanges)
        {
            // An exchange that unplugs the box drops the queue and stops the remaining replies of
            // this write.
            if (ex.unplug)
            {
                Unplug();
                break;
            }
            const std::uint64_t turnaround =
                clock.timing.wireTimed ? clock.timing.deviceTurnaroundUs : 0;
            // Reply bytes arrive after the request's wire time, the device turnaround, their own
            // wire time and the latency. With timing off all of these are zero, so the reply is
            // due at once.
            const std::uint64_t replyAt = sentAt + turnaround + WireUs(ex.reply.size()) + latencyUs;
            std::vector<std::uint8_t> reply = ex.reply;
            if (device->NoisyAt(ex.index)) device->noise.Pass(reply.data(), reply.size());
            for (std::size_t i = 0; i < reply.size(); ++i)
            {
                // Bytes from splitAt onward arrive splitDelayUs later, so a read may see only the
                // first part of a reply.
                const bool late = ex.splitAt >= 0 && i >= static_cast<std::size_t>(ex.splitAt);
                rx_.push_back({replyAt + (late ? ex.splitDelayUs : 0), reply[i]});
            }
        }
    }
    if (fault == FaultKind::WriteErrorAfterSend) call.result = FT_IO_ERROR; // sent all the same
    return Log(std::move(call));
}

FtStatus SimBox::Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got)
{
    DriverCall call{"Read", {n}};
    if (got) *got = 0;
    call.result = Enter("Read", h);
    if (call.result != FT_OK) return Log(std::move(call));

    const auto fault = DriverFault(false);
    if (fault == FaultKind::ReadErrorNoBytes)
    {
        call.result = DriverErrorStatus();
        return Log(std::move(call));
    }
    // A read returns when the count has arrived or the read time-out has run out.
    const bool waitsForever = readTimeoutMs == 0;
    // A read time-out of 0 takes whatever is queued, whatever its time, and never moves the clock
    // to a deadline. Otherwise the clock ends at the deadline whenever fewer than n bytes came.
    const std::uint64_t deadline = clock.NowUs() + readTimeoutMs * 1000ull;
    auto* out = static_cast<std::uint8_t*>(buf);
    std::uint32_t count = 0;
    while (count < n && !rx_.empty() && (waitsForever || rx_.front().atUs <= deadline))
    {
        clock.AdvanceTo(rx_.front().atUs);
        out[count++] = rx_.front().byte;
        rx_.pop_front();
    }
    if (count < n && !waitsForever) clock.AdvanceTo(deadline);
    if (got) *got = count;
    if (keepLog) call.bytes.assign(out, out + count);
    bytesIn += count;
    // A queued read status replaces the result even when bytes were returned. A
    // ReadErrorAfterBytes fault then overrides both, and the bytes are kept.
    if (!readStatuses.empty())
    {
        call.result = readStatuses.front();
        readStatuses.pop_front();
    }
    if (fault == FaultKind::ReadErrorAfterBytes) call.result = DriverErrorStatus();
    return Log(std::move(call));
}

FtStatus SimBox::Purge(FtHandle h, std::uint32_t mask)
{
    DriverCall call{"Purge", {mask}};
    call.result = Enter("Purge", h);
    // Only what has arrived is discarded: bytes still on their way arrive after the purge.
    if (call.result == FT_OK && (mask & FT_PURGE_RX))
        std::erase_if(rx_, [this](const Arrival& a) { return a.atUs <= clock.NowUs(); });
    return Log(std::move(call));
}

FtStatus SimBox::Close(FtHandle h)
{
    DriverCall call{"Close"};
    call.result = Enter("Close", h);
    if (call.result == FT_OK || unplugged)
    {
        open = false;
        rx_.clear();
    }
    return Log(std::move(call));
}

std::vector<std::string> SimBox::CallNames() const
{
    std::vector<std::string> names;
    for (const auto& c : log) names.push_back(c.name);
    return names;
}

std::vector<DriverCall> SimBox::Calls(const std::string& name) const
{
    std::vector<DriverCall> calls;
    std::copy_if(log.begin(), log.end(), std::back_inserter(calls),
                 [&name](const DriverCall& c) { return c.name == name; });
    return calls;
}

std::vector<std::vector<std::uint8_t>> SimBox::Frames() const
{
    std::vector<std::vector<std::uint8_t>> frames;
    // Frames lists only writes that succeeded. Their bytes are there only if keepLog was on when
    // they were sent, and they are the bytes the caller passed, before noise.
    for (const auto& c : log)
        if (c.name == "Write" && c.result == FT_OK) frames.push_back(c.bytes);
    return frames;
}

} // namespace updater::sim
