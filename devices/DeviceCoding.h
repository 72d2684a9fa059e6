// The coded form in which devices and firmware images carry their identification and version
// bytes, and how a version byte is written for the user.
#pragma once

#include <cstdint>
#include <string>

namespace updater
{

constexpr std::uint8_t kReplyMask = 0x5C;
constexpr std::uint8_t kVersionMask = 0x2B;

// XOR with the reply mask, rotate right by one bit, XOR with the version mask.
constexpr std::uint8_t DecodeDeviceByte(std::uint8_t b)
{
    const std::uint8_t x = b ^ kReplyMask;
    const std::uint8_t r = static_cast<std::uint8_t>((x >> 1) | ((x & 1) << 7));
    return r ^ kVersionMask;
}

// The inverse of DecodeDeviceByte: how a device or an image stores a byte.
constexpr std::uint8_t EncodeDeviceByte(std::uint8_t v)
{
    const std::uint8_t r = v ^ kVersionMask;
    const std::uint8_t x = static_cast<std::uint8_t>((r << 1) | (r >> 7));
    return x ^ kReplyMask;
}

// A version byte (high nibble major, low nibble minor) as text: "2.3", "1.10"; bytes outside
// 16..153 read "?.?".
std::string FormatVersion(int v);

} // namespace updater
