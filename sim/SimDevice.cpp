/*
 * Plays the device's loader. Receive cuts incoming bytes into requests by their first letter and
 * numbers each one. The fault plan may then alter the request, Answer builds the reply, and the
 * plan may alter that too. A write is stored only if its reply still acknowledges it. The
 * constructor fills memory with seeded arbitrary bytes and places the identification bytes.
 * SetFaults reseeds the one generator shared by exchange faults, driver faults and fault details,
 * so the order of requests and driver calls decides which faults come out.
 */
#include "sim/SimDevice.h"

#include "devices/DeviceCoding.h"

#include <cstdio>

namespace updater::sim
{

namespace
{
constexpr std::uint8_t kTrailingByte = 0x0D;
constexpr std::uint64_t kSplitDelayUs = 300'000;      // longer than the link's read time-out
constexpr std::uint64_t kLinkReadTimeoutUs = 250'000; // the link's read time-out

// XOR of 0x08, both address bytes and the data bytes: address 0x0100 with eight zero data bytes
// gives 0x08 ^ 0x00 ^ 0x01 = 0x09. Answer uses it both to check a write and to sign a read.
std::uint8_t Checksum(int address, const std::uint8_t* data, std::size_t n)
{
    std::uint8_t sum = 0x08 ^ static_cast<std::uint8_t>(address & 0xFF) ^
                       static_cast<std::uint8_t>((address >> 8) & 0xFF);
    for (std::size_t i = 0; i < n; ++i) sum ^= data[i];
    return sum;
}

} // namespace

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string s;
    char b[4];
    for (auto v : bytes)
    {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    // Drops the last space; an empty input gives an empty string.
    if (!s.empty()) s.pop_back();
    return s;
}

const char* FaultName(FaultKind kind)
{
    switch (kind)
    {
    case FaultKind::NoReply:
        return "no reply";
    case FaultKind::ShortReply:
        return "short reply";
    case FaultKind::SplitReply:
        return "reply in pieces";
    case FaultKind::WrongByte:
        return "wrong byte";
    case FaultKind::WrongChecksum:
        return "wrong checksum";
    case FaultKind::WrongLetters:
        return "wrong letters";
    case FaultKind::RefusedWrite:
        return "refused write";
    case FaultKind::LateReply:
        return "late reply";
    case FaultKind::AckedNotStored:
        return "acknowledged, not stored";
    case FaultKind::StoredWrong:
        return "stored wrong";
    case FaultKind::RequestBitFlip:
        return "bit flipped in request";
    case FaultKind::DuplicatedReply:
        return "duplicated reply";
    case FaultKind::ExtraByte:
        return "extra byte";
    case FaultKind::Unplug:
        return "unplug";
    case FaultKind::WriteErrorAfterSend:
        return "write error after send";
    case FaultKind::ReadErrorAfterBytes:
        return "read error after bytes";
    case FaultKind::ReadErrorNoBytes:
        return "read error, no bytes";
    }
    return "?";
}

bool IsDriverFault(FaultKind kind)
{
    return kind == FaultKind::WriteErrorAfterSend || kind == FaultKind::ReadErrorAfterBytes ||
           kind == FaultKind::ReadErrorNoBytes;
}

SimDevice::SimDevice(const DeviceSetup& setup) : setup_(setup), random_(setup.typeCode)
{
    const auto row = FindDeviceType(setup.typeCode);
    const FamilyDescription& family = Family(row ? row->family : FlashFamily::Default);
    byteAddressed_ = family.byteAddressed;
    exWithAddress_ = family.handOverWithAddress;
    const std::size_t size = byteAddressed_ ? 2 * static_cast<std::size_t>(row->imageWords) : 8192;

    // The firmware the device holds before the update: arbitrary bytes of its own.
    std::mt19937 old(0xF1A5u + setup.typeCode);
    // The generator is seeded from the type code, so the old firmware is the same for a given type
    // on every run; written and readBack start all zero.
    memory.resize(size);
    for (auto& b : memory) b = static_cast<std::uint8_t>(old());
    written.assign(size, 0);
    readBack.assign(size, 0);

    const std::size_t id = byteAddressed_ ? 16 : 32;
    memory[id] = EncodeDeviceByte(setup.typeCode);
    memory[id + 2] = EncodeDeviceByte(setup.installedVersion);
    memory[id + 4] = EncodeDeviceByte(setup.hardwareCode);
    if (byteAddressed_)
    {
        memory[size - 2] = EncodeDeviceByte(setup.installedVersion);
        memory[size - 1] = EncodeDeviceByte(14);
    }
}

void SimDevice::SetFaults(FaultPlan plan)
{
    faults = std::move(plan);
    // Reseeding here lets the same plan and seed replay the same faults, as long as requests and
    // driver calls come in the same order.
    random_.seed(faults.seed);
    noise.Reset(faults.bitErrorRate, faults.burstRate, 0x9E3779B97F4A7C15ull ^ faults.seed);
    deviceKinds_.clear(), writeKinds_.clear(), readKinds_.clear();
    // Sorts the plan's kinds by where they strike: write-side driver faults, read-side driver
    // faults, and the rest for exchanges. A kind listed twice is drawn twice as often.
    for (FaultKind k : faults.kinds)
    {
        if (!IsDriverFault(k))
            deviceKinds_.push_back(k);
        else
            (k == FaultKind::WriteErrorAfterSend ? writeKinds_ : readKinds_).push_back(k);
    }
}

// A write is two letters, two address bytes, its data and a checksum: 13 bytes word-addressed, 69
// byte-addressed. An unknown first byte counts as one byte, so it can be dropped.
std::size_t SimDevice::FrameLength(std::uint8_t first) const
{
    switch (first)
    {
    case 'W':
        return 5 + WriteFrameData();
    case 'R':
        return 4;
    case 'Q':
        return 3;
    case 'E':
        return exWithAddress_ ? 4 : 2;
    case 'I':
        return 2;
    default:
        return 1;
    }
}

void SimDevice::Receive(const std::uint8_t* data, std::size_t n, std::vector<Exchange>& out)
{
    if (!setup_.inProgrammingMode) return; // a device that is not listening
    pending_.insert(pending_.end(), data, data + n);
    while (!pending_.empty())
    {
        const std::size_t length = FrameLength(pending_[0]);
        if (pending_.size() < length) break;
        Exchange ex;
        ex.request.assign(pending_.begin(), pending_.begin() + static_cast<long>(length));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(length));
        // Only 'Q' starts a three-letter command; a one-byte frame yields a one-letter command,
        // which matches nothing.
        const std::size_t letters = ex.request[0] == 'Q' ? 3 : std::min<std::size_t>(2, length);
        ex.command.assign(ex.request.begin(), ex.request.begin() + static_cast<long>(letters));
        if (ex.command != "WM" && ex.command != "RM" && ex.command != "QRV" && ex.command != "EX" &&
            ex.command != "IF")
        {
            // Not a request this loader knows: it drops the first byte and looks again.
            pending_.insert(pending_.begin(), ex.request.begin() + 1, ex.request.end());
            // For example, 'W','X' and 11 more bytes are taken at a write's length, then all but
            // the 'W' go back in front, so resynchronising drops one byte per pass.
            continue;
        }
        // Only recognised requests get an index, so dropped bytes never shift the scripted plan's
        // exchange numbers.
        ex.index = ++exchanges_;
        const std::vector<FaultKind> drawn = DrawFaults(ex);
        for (FaultKind kind : drawn) ApplyBefore(kind, ex);
        // Read after ApplyBefore, so a flipped address bit sends the request elsewhere. Low byte
        // first: 0x10 0x00 is address 16, byte 32 when word-addressed.
        if (length >= 4) ex.address = ex.request[2] | (ex.request[3] << 8); // as received
        Answer(ex);
        for (FaultKind kind : drawn) ApplyAfter(kind, ex);
        if (faults.hook) faults.hook(ex);
        // Stored when the device kept its acknowledge; a reply lost, cut short or changed there
        // stands for a request the device did not take.
        if (ex.command == "WM" && ex.store && ex.reply.size() >= 3 && ex.reply[2] == 0x01)
            Store(ex);
        out.push_back(std::move(ex));
        // After an unplug the remaining bytes stay in pending_ and nothing more is answered in
        // this call.
        if (out.back().unplug) return;
    }
}

void SimDevice::Store(const Exchange& ex)
{
    const std::size_t at = ByteIndex(ex.address);
    for (std::size_t i = 0; i < WriteFrameData(); ++i)
    {
        std::uint8_t byte = ex.request[4 + i];
        // StoredWrong flips bit 4 of one data byte: 0x41 is stored as 0x51.
        if (static_cast<int>(i) == ex.corruptStoredAt) byte ^= 0x10;
        memory[at + i] = byte;
        written[at + i] = 1;
        readBack[at + i] = 0; // stored anew: not read back since
    }
}

void SimDevice::Answer(Exchange& ex)
{
    const auto letters = [&ex]
    { return std::vector<std::uint8_t>(ex.command.begin(), ex.command.end()); };
    if (ex.command == "WM")
    {
        const std::size_t n = WriteFrameData();
        const std::size_t at = ByteIndex(ex.address);
        // For example, word address 4095 gives byte 8190, and 8190 + 8 > 8192, so the write is
        // refused with 0x00.
        const bool fits = at + n <= memory.size();
        // Checked on the request as received; with an XOR sum, a single flipped bit in address,
        // data or checksum always fails it.
        const bool sumOk = Checksum(ex.address, &ex.request[4], n) == ex.request[4 + n];
        ex.reply = {'W', 'M', static_cast<std::uint8_t>(fits && sumOk ? 0x01 : 0x00)};
        ex.store = fits && sumOk;
    }
    else if (ex.command == "RM")
    {
        const std::size_t n = ReadFrameData();
        const std::size_t at = ByteIndex(ex.address);
        ex.reply = letters();
        for (std::size_t i = 0; i < n; ++i)
        {
            // Bytes past the end read 0xFF and are not marked as read back; the checksum then
            // covers those 0xFF bytes as sent.
            const bool inside = at + i < memory.size();
            ex.reply.push_back(inside ? memory[at + i] : 0xFF);
            if (inside) readBack[at + i] = 1;
        }
        // A word-addressed reply is 12 bytes (two letters, 8 data, checksum, trailing byte); a
        // byte-addressed one is 20.
        ex.reply.push_back(Checksum(ex.address, &ex.reply[2], n));
        ex.reply.push_back(kTrailingByte);
    }
    else if (ex.command == "IF")
    {
        ex.reply = {'I', 'F', setup_.rfMajor, setup_.rfMinor, 0x00, kTrailingByte};
    }
    else
    {
        // The hand-over is recorded from the request as received, flipped bits included.
        if (ex.command == "EX") handOvers.push_back(Hex(ex.request));
        ex.reply = letters(); // "QRV" and "EX" answer with their own letters
    }
}

std::vector<FaultKind> SimDevice::DrawFaults(const Exchange& ex)
{
    std::vector<FaultKind> drawn;
    for (const auto& f : faults.at)
        if (f.exchange == ex.index) drawn.push_back(f.kind);
    // The random draw takes a chance from random_ and, only when it falls below the rate, a second
    // number to pick the kind.
    if (faults.rate > 0 && !deviceKinds_.empty() &&
        (faults.onlyCommand.empty() || faults.onlyCommand == ex.command))
    {
        std::uniform_real_distribution<double> chance(0, 1);
        if (chance(random_) < faults.rate)
            drawn.push_back(deviceKinds_[Random() % deviceKinds_.size()]);
    }
    return drawn;
}

std::optional<FaultKind> SimDevice::DrawDriverFault(bool write)
{
    const std::vector<FaultKind>& kinds = write ? writeKinds_ : readKinds_;
    // Draws from the same generator as exchange faults, so each driver call that draws shifts the
    // faults later exchanges get.
    if (faults.rate <= 0 || kinds.empty()) return std::nullopt;
    std::uniform_real_distribution<double> chance(0, 1);
    if (chance(random_) >= faults.rate) return std::nullopt;
    return kinds[Random() % kinds.size()];
}

void SimDevice::ApplyBefore(FaultKind kind, Exchange& ex)
{
    // Only the address and data bytes: a flipped letter is another request altogether.
    if (kind == FaultKind::RequestBitFlip && ex.request.size() > 2)
    {
        // Any index from 2 to the last byte, so the checksum byte and the 'V' of "QRV" can be hit
        // too; the command was already taken, so it stays the same.
        const std::size_t at = 2 + Random() % (ex.request.size() - 2);
        ex.request[at] ^= static_cast<std::uint8_t>(1u << (Random() % 8));
    }
}

void SimDevice::ApplyAfter(FaultKind kind, Exchange& ex)
{
    auto& r = ex.reply;
    switch (kind)
    {
    case FaultKind::NoReply:
        r.clear();
        break;
    case FaultKind::ShortReply:
        // Halves by truncation: a 3-byte write acknowledge keeps 1 byte, a 12-byte read reply
        // keeps 6.
        if (!r.empty()) r.resize(r.size() / 2);
        break;
    case FaultKind::SplitReply:
        ex.splitAt = static_cast<int>(r.size() / 2);
        ex.splitDelayUs = kSplitDelayUs;
        break;
    case FaultKind::LateReply:
        // A splitAt of 0 delays the whole reply, by 251 to 750.999 ms against the 250 ms time-out.
        ex.splitAt = 0;
        ex.splitDelayUs = kLinkReadTimeoutUs + 1000 + Random() % 500'000;
        break;
    case FaultKind::WrongByte:
        // On a write this turns 0x01 into 0x5B, so Receive no longer stores it.
        if (r.size() >= 3) r[2] ^= 0x5A; // the first data byte, or a write's acknowledge
        break;
    case FaultKind::WrongChecksum:
        // The checksum is second to last, before the trailing byte.
        if (ex.command == "RM" && r.size() >= 2) r[r.size() - 2] ^= 0xFF;
        break;
    case FaultKind::WrongLetters:
        if (!r.empty()) r[0] = static_cast<std::uint8_t>(r[0] | 0x20); // lower case
        break;
    case FaultKind::RefusedWrite:
        // Skipped when an earlier fault already changed the reply's length.
        if (ex.command == "WM" && r.size() == 3)
        {
            r[2] = 0x00;
            ex.store = false;
        }
        break;
    case FaultKind::AckedNotStored:
        if (ex.command == "WM") ex.store = false;
        break;
    case FaultKind::StoredWrong:
        if (ex.command == "WM") ex.corruptStoredAt = static_cast<int>(Random() % WriteFrameData());
        break;
    case FaultKind::DuplicatedReply:
        r.insert(r.end(), r.begin(), r.end());
        break;
    case FaultKind::ExtraByte:
        r.push_back(static_cast<std::uint8_t>(Random()));
        break;
    case FaultKind::Unplug:
        ex.unplug = true;
        r.clear();
        break;
    case FaultKind::RequestBitFlip:
    case FaultKind::WriteErrorAfterSend:
    case FaultKind::ReadErrorAfterBytes:
    case FaultKind::ReadErrorNoBytes:
        break;
    }
}

} // namespace updater::sim
