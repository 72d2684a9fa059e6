// Stored firmware images and their unscrambling.
//
// A stored image carries each image byte in a group of four stored bytes: the first of the
// group carries the byte, the other three only feed the mask. The mask of image byte k is the
// low byte of a running key (starting at 0xA3, advanced by each group's neighbour sum) XOR the
// neighbour sum of group k, so the image comes out strictly in order from index 0.
#pragma once

#include "images/ImageStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updater
{

constexpr std::uint8_t kInitialRunningKey = 0xA3;

// Unscrambles the first count image bytes of a stored image into plain; false when the stored
// bytes end first (plain then holds the bytes up to that point).
bool Unscramble(ByteView stored, std::uint8_t* plain, std::size_t count);

// Loads the "JPG" resource DeviceType into ResourceData and unscrambles 2 x ImageWords bytes
// of it into a new ImageData. True when it has finished; a missing resource leaves
// ResourceData and ImageData as they were, a short one leaves the new ImageData filled up to
// the first byte it could not produce and 0 after it.
[[nodiscard]] bool UnscrambleImage(const ImageStore& store, std::int16_t DeviceType,
                                   std::int32_t ImageWords, std::vector<std::uint8_t>& ResourceData,
                                   std::vector<std::uint8_t>& ImageData);

// The exact inverse: packs a plain image into its stored form (four stored bytes per image
// byte). The three mask bytes of each group are drawn from a generator seeded with seed, so the
// same plain image and seed always give the same stored bytes.
std::vector<std::uint8_t> PackImage(ByteView plain, std::uint32_t seed);

// Stored sizes the program carries: 32768 bytes (4096-word images) or 65536 (8192-word ones).
// Returns an error text for a plain image that cannot become one, or nothing when it can.
std::optional<std::string> CheckPlainImageSize(std::size_t plainBytes);

} // namespace updater
