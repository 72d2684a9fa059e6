// A simulated device in programming mode: the loader that answers the updater's commands.
//
// The model:
// - Memory. Word-addressed loaders (the default family and device type 105) hold 4096 16-bit
//   words (8192 bytes); an address counts words, "WM" carries 8 data bytes for address A into
//   bytes 2A..2A+7 and "RM" answers the 8 bytes from 2A. Byte-addressed loaders (106, 107, 108
//   and the expanders) hold 2 x image length bytes; an address counts bytes, "WM" carries 64
//   data bytes and "RM" answers 16. The loader knows its own frame sizes: no length is sent.
// - Replies. "WM": "WM" and 0x01 when the checksum is right and the frame lies inside memory,
//   0x00 (nothing stored) otherwise. "RM": "RM", the data bytes, their checksum and one trailing
//   byte (0x0D); bytes past the end of memory read 0xFF. "QRV": "QRV". "IF": "IF", the RF
//   firmware pair and two trailing bytes. "EX" (word-addressed loaders: two bytes; expanders:
//   "EX" with a two-byte address): "EX"; it records a hand-over and changes no memory. The
//   loader image and the loader marker are memory like any other.
// - Identification. The coded type, version and hardware bytes sit where the identification
//   read finds them: bytes 32, 34, 36 on word-addressed loaders (the read at word 16), bytes 16,
//   18, 20 on byte-addressed ones; for byte-addressed loaders the installed version also sits in
//   the last but one byte of memory (the top read), the last byte holding 14.
// - A device not in programming mode answers nothing at all.
// - Faults: a scripted or seeded-random plan changes single exchanges on the device's side (no
//   reply, a short reply, a reply in two pieces or late, a wrong byte, checksum or letters, a
//   refused write, a write acknowledged but not stored or stored wrongly, a bit flipped in the
//   request on its way in, a duplicated reply, an extra byte) or unplugs the box. The random
//   plan also reaches the box's driver calls (a write that sends and then reports an error, a
//   read that fails with or without taking bytes). A test hook can change any exchange. Wire
//   noise, which the box applies to the bytes on the line, can flip any number of bits.
#pragma once

#include "devices/DeviceTypeTable.h"
#include "sim/WireNoise.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace updater::sim
{

// One request as the device received it, and its answer, open to the fault plan.
struct Exchange
{
    int index = 0;       // 1 for the first request the device received
    std::string command; // "WM", "RM", "QRV", "EX", "IF"
    int address = -1;    // for "WM", "RM" and "EX" with an address
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> reply;
    bool store = true;        // "WM": the data goes into memory
    int corruptStoredAt = -1; // "WM": this data byte is stored wrong (the reply still says 0x01)
    int splitAt = -1;         // reply in two pieces: bytes before splitAt arrive first
    std::uint64_t splitDelayUs = 0;
    bool unplug = false; // the box is unplugged as this request arrives; no reply
};

enum class FaultKind
{
    // On the device's side, one exchange at a time.
    NoReply,
    ShortReply,
    SplitReply,
    WrongByte,
    WrongChecksum,
    WrongLetters,
    RefusedWrite,
    LateReply,      // the whole reply arrives after the link's read has given up on it
    AckedNotStored, // a write answered 0x01 whose data never reaches memory
    StoredWrong,    // a write answered 0x01 with one byte stored wrong
    RequestBitFlip, // one bit of the request's address or data flipped on its way in
    DuplicatedReply,
    ExtraByte, // one byte more after the reply
    Unplug,
    // On the box's driver, one call at a time.
    WriteErrorAfterSend, // the bytes go out, then the write reports an error
    ReadErrorAfterBytes, // a read takes what has arrived, then reports an error (4 or another)
    ReadErrorNoBytes,    // a read reports an error (4 or another) and takes nothing
};
constexpr int kFaultKinds = static_cast<int>(FaultKind::ReadErrorNoBytes) + 1;
bool IsDriverFault(FaultKind kind);
const char* FaultName(FaultKind kind);
// Bytes as hex pairs separated by spaces: "45 58 00 3A".
std::string Hex(const std::vector<std::uint8_t>& bytes);

struct FaultPlan
{
    struct At
    {
        int exchange;
        FaultKind kind;
    };
    std::vector<At> at; // scripted: this fault at this exchange
    double rate = 0;    // random: each exchange (and each driver read or write) gets a fault with
                        // this probability
    std::uint32_t seed = 1;
    std::vector<FaultKind> kinds;        // the faults the random plan draws from
    std::string onlyCommand;             // random faults only for this command ("" = any)
    std::function<void(Exchange&)> hook; // tests: change any exchange
    // Wire noise on the line, both directions (see WireNoise): per bit, and bursts per byte.
    double bitErrorRate = 0;
    double burstRate = 0;
    // The noise lasts from request noiseFrom to request noiseUntil (counted from 1; -1: to the
    // end): a cable that is moved for a while.
    int noiseFrom = 1;
    int noiseUntil = -1;
};

struct DeviceSetup
{
    bool inProgrammingMode = true;
    std::uint8_t typeCode = 1;
    std::uint8_t installedVersion = 0x21;
    std::uint8_t hardwareCode = 10;
    std::uint8_t rfMajor = 32, rfMinor = 24;
};

class SimDevice
{
public:
    explicit SimDevice(const DeviceSetup& setup = {});

    const DeviceSetup& Setup() const { return setup_; }
    bool ByteAddressed() const { return byteAddressed_; }
    bool ExWithAddress() const { return exWithAddress_; }
    std::size_t WriteFrameData() const { return byteAddressed_ ? 64 : 8; }
    std::size_t ReadFrameData() const { return byteAddressed_ ? 16 : 8; }
    // Byte index in memory of device address a.
    std::size_t ByteIndex(int address) const { return byteAddressed_ ? address : 2 * address; }

    std::vector<std::uint8_t> memory;
    std::vector<std::uint8_t> written; // per byte: 1 once a "WM" stored it
    std::vector<std::uint8_t>
        readBack; // per byte: 1 once an "RM" returned it since it was last stored
    std::vector<std::string> handOvers; // "EX" requests received, in hex
    FaultPlan faults;               // set through SetFaults; a test may change the hook directly
    void SetFaults(FaultPlan plan); // also restarts the random plan and the noise from its seed
    WireNoise noise;                // the line to and from this device, as the plan sets it
    // Whether the line is noisy for the request with this index (and its reply).
    bool NoisyAt(int exchange) const
    {
        return noise.Active() && exchange >= faults.noiseFrom &&
               (faults.noiseUntil < 0 || exchange <= faults.noiseUntil);
    }

    // Takes bytes from the computer; every complete request adds its exchange to out.
    void Receive(const std::uint8_t* data, std::size_t n, std::vector<Exchange>& out);
    int ExchangeCount() const { return exchanges_; }
    // The random plan's fault for one driver call of the box (a Write or a Read), if any.
    std::optional<FaultKind> DrawDriverFault(bool write);
    // A random number for the details of a fault (which bit, how late).
    std::uint32_t Random() { return static_cast<std::uint32_t>(random_()); }

private:
    void Answer(Exchange& ex);
    std::vector<FaultKind> DrawFaults(const Exchange& ex);
    void ApplyBefore(FaultKind kind, Exchange& ex); // to the request, before the answer
    void ApplyAfter(FaultKind kind, Exchange& ex);  // to the answer
    void Store(const Exchange& ex);
    std::size_t FrameLength(std::uint8_t first) const;

    DeviceSetup setup_;
    bool byteAddressed_ = false;
    bool exWithAddress_ = false;
    std::vector<std::uint8_t> pending_; // bytes of a request not yet complete
    int exchanges_ = 0;
    std::mt19937 random_;
    std::vector<FaultKind> deviceKinds_, writeKinds_, readKinds_; // the plan's kinds, by where
};

} // namespace updater::sim
