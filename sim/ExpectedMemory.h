// What a simulated device must hold after a complete update, written from the bytes each family
// keeps rather than from the ranges its sequence writes: the yardstick of the soak, the fuzzers and
// the tests that flash a whole device.
#pragma once

#include "devices/DeviceTypeTable.h"
#include "images/ImageStore.h"
#include "sim/SimDevice.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace updater::sim
{

// The hardware code of a device of this row as its images are made for: 15 for the byte-addressed
// families, 10 for the others and for a type code without a row.
std::uint8_t HardwareCodeFor(const std::optional<DeviceTypeRow>& row);
// A device of `typeCode` in programming mode with that hardware code.
DeviceSetup DeviceOfType(std::uint8_t typeCode, std::uint8_t installedVersion);

// The device's memory after a complete update from `before`: the image's bytes over the image's
// whole length, apart from the bytes the device table's plan keeps (its kept ranges, not the
// ranges the sequences write: a range the sequence leaves out shows as a difference); the
// device's own bytes everywhere else.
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
