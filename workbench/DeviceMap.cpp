#include "workbench/DeviceMap.h"

#include <algorithm>

namespace updater::workbench
{

namespace
{
std::uint8_t FlagAt(std::span<const std::uint8_t> flags, std::size_t i)
{
    return i < flags.size() ? flags[i] : 0;
}

CellState ByteState(const DeviceMemory& d, std::span<const std::uint8_t> image, std::size_t i)
{
    if (!FlagAt(d.written, i)) return CellState::Untouched;
    if (!image.empty() && d.memory[i] != image[i]) return CellState::Differs;
    return FlagAt(d.readBack, i) ? CellState::Verified : CellState::Written;
}

// How much a state tells about its cell: a single differing byte outweighs the rest.
int Weight(CellState s)
{
    switch (s)
    {
    case CellState::Untouched:
        return 0;
    case CellState::Verified:
        return 1;
    case CellState::Written:
        return 2;
    case CellState::Differs:
        return 3;
    }
    return 0;
}
} // namespace

const char* CellStateName(CellState state)
{
    switch (state)
    {
    case CellState::Untouched:
        return "untouched";
    case CellState::Written:
        return "written";
    case CellState::Verified:
        return "verified";
    case CellState::Differs:
        return "differs from the image";
    }
    return "?";
}

DeviceMemory MemoryOf(const sim::SimDevice& device)
{
    return {device.memory, device.written, device.readBack};
}

std::vector<CellState> ClassifyCells(const DeviceMemory& device,
                                     std::span<const std::uint8_t> image, std::size_t cellBytes)
{
    std::vector<CellState> cells;
    if (cellBytes == 0) return cells;
    if (image.size() != device.memory.size()) image = {};
    const std::size_t size = device.memory.size();
    cells.reserve((size + cellBytes - 1) / cellBytes);
    for (std::size_t start = 0; start < size; start += cellBytes)
    {
        CellState cell = CellState::Untouched;
        const std::size_t end = std::min(size, start + cellBytes);
        for (std::size_t i = start; i < end && cell != CellState::Differs; ++i)
        {
            const CellState b = ByteState(device, image, i);
            if (Weight(b) > Weight(cell)) cell = b;
        }
        cells.push_back(cell);
    }
    return cells;
}

} // namespace updater::workbench
