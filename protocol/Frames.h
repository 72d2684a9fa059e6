// Command frames: how requests are laid out in TxBuffer and how replies are checked. Every
// procedure that talks to a device builds its frames with these, so the rules live here once:
// the leading part (letters and, where the command has them, the address bytes low first) is
// assigned as a whole and padded with spaces; the checksum is 0x08 XOR the address bytes XOR
// the data bytes; the letters are never covered.
#pragma once

#include "protocol/FormState.h"

#include <cstdint>
#include <string_view>

namespace updater
{

constexpr std::uint8_t kChecksumSeed = 0x08;
constexpr std::uint8_t kWriteAcknowledge = 0x01;

// Address bytes: low = A - floor(A / 256) * 256, high = floor(A / 256).
std::uint8_t AddressLow(std::int32_t address);
std::uint8_t AddressHigh(std::int32_t address);
// 0x08 XOR low XOR high: where every frame checksum starts.
std::uint8_t AddressChecksum(std::int32_t address);

// Assigns a request without address ("EX", "QRV", "IF") and sets TxLength to its length.
void AssignRequest(BoxLink& link, std::string_view letters);
// Assigns letters and the two address bytes and sets TxLength to 4 (a read request, or "EX"
// with an address).
void AssignRequest(BoxLink& link, std::string_view letters, std::int32_t address);

// Builds a "WM" request for BlockAddress carrying n bytes of data: positions 5.. hold the data,
// the checksum follows; TxLength is n + 5. Keeps FrameChecksum as it runs.
void BuildWriteFrame(FormState& f, const std::uint8_t* data, int n);

// One exchange: SendFrame, then (if that worked) read rxExpected bytes. True when both left
// LinkStatus 0; the reply's checks are the caller's.
bool Exchange(BoxLink& link, std::int32_t rxExpected);

// Reply checks. A write acknowledge is good when byte 3 is 0x01, whatever bytes 1-2 hold.
bool AcknowledgeOk(const BoxLink& link);
// The checksum at position 3 + n of a read reply over address and reply bytes 3..2+n.
bool ReplyChecksumOk(const BoxLink& link, std::int32_t address, int n);

} // namespace updater
