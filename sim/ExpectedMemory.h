// What a simulated device must hold after a complete update, written from the families' ranges
// rather than from the sequences' code: the yardstick of the soak, the fuzzers and the tests
// that flash a whole device.
#pragma once

#include "identify/DeviceTypeTable.h"
#include "images/ImageStore.h"
#include "sim/SimDevice.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace updater::sim
{

// The device's memory after a complete update from `before`: the image's bytes where the
// family writes them, the device's own bytes everywhere else. Expanders other than 400 whose
// installed version is 0x17 or lower also get their low range (256 to 2047).
std::vector<std::uint8_t> MemoryAfterUpdate(const DeviceTypeRow& row, std::uint8_t installedVersion,
                                            std::span<const std::uint8_t> before,
                                            std::span<const std::uint8_t> image);

// The same for a device of this set-up whose memory was `before`, with the image of its true
// type unscrambled from `store`. Nothing for a device the store carries no firmware for.
std::optional<std::vector<std::uint8_t>> ExpectedMemory(const ImageStore& store,
                                                        const DeviceSetup& setup,
                                                        std::span<const std::uint8_t> before);

// What is wrong with the device's memory after a complete flash, or "" when every byte the
// updater stored equals the image and was read back after it was stored, and something was
// stored.
std::string MemoryFinding(const SimDevice& device, const std::vector<std::uint8_t>& image);

} // namespace updater::sim
