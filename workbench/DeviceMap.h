// The bench's map of a simulated device's memory: one cell per run of bytes, showing what the
// updater has done to it, compared with the image it is writing.
//
// A byte is untouched until a write stores it; a stored byte counts as written until a read
// returns it again, and then as verified. While the updater holds an image exactly as long as
// the device's memory (the firmware image, not a loader), a stored byte that does not equal the
// image at the same index differs. A cell shows the most telling state of its bytes: differs,
// then written, then verified, then untouched.
#pragma once

#include "sim/SimDevice.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace updater::workbench
{

enum class CellState : std::uint8_t
{
    Untouched,
    Written,
    Verified,
    Differs,
};
const char* CellStateName(CellState state);

struct DeviceMemory
{
    std::span<const std::uint8_t> memory;
    std::span<const std::uint8_t> written;  // per byte: stored by a write
    std::span<const std::uint8_t> readBack; // per byte: returned by a read since it was stored
};
DeviceMemory MemoryOf(const sim::SimDevice& device);

// One state per cellBytes bytes of memory (the last cell may be shorter). The image is
// compared only when it is exactly as long as the memory; flag spans shorter than the memory
// count as zero past their end.
std::vector<CellState> ClassifyCells(const DeviceMemory& device,
                                     std::span<const std::uint8_t> image, std::size_t cellBytes);

} // namespace updater::workbench
