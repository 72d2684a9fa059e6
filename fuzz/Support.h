// Shared pieces of the fuzz targets: reading the fuzzer's input as a script, reporting a broken
// invariant, and reading the replies the link took from the simulated box's record. The updater
// itself runs as workbench::SimulatedUpdater.
#pragma once

#include "fixture/SimulatedUpdater.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace updater::fuzz
{

// Reads the input front to back; past its end every read gives 0, so that any input is a
// complete script.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::size_t Left() const { return Empty() ? 0 : size_ - at_; }
    std::uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
    std::uint16_t U16()
    {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }
    std::vector<std::uint8_t> Bytes(std::size_t n)
    {
        std::vector<std::uint8_t> out;
        while (n-- > 0 && !Empty()) out.push_back(Byte());
        return out;
    }
    std::vector<std::uint8_t> Rest() { return Bytes(Left()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Prints what broke and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void Violation(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define FUZZ_CHECK(condition, ...)                                                                 \
    do                                                                                             \
    {                                                                                              \
        if (!(condition)) ::updater::fuzz::Violation(__VA_ARGS__);                                 \
    } while (0)

// The bytes the link took from the driver after the request that starts with `request`: every
// Read from that Write up to the next Write or Purge, the Serial Link's echo left out. Nothing
// when no such request was sent.
std::optional<std::vector<std::uint8_t>> ReplyTaken(const sim::SimBox& box,
                                                    const std::vector<std::uint8_t>& request);

// A read reply's checksum, computed here: 0x08 XOR the address bytes XOR the n data bytes at
// reply positions 3...
bool ReadReplyValid(const std::vector<std::uint8_t>& reply, int address, int n);

} // namespace updater::fuzz
