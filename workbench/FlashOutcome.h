// What a complete update must leave in a device, and how long a run may take: the soak's
// yardsticks, written from the families' ranges rather than from the sequences' code.
#pragma once

#include "identify/DeviceTypeTable.h"

#include <cstdint>
#include <span>
#include <vector>

namespace updater::bench
{

// The device's memory after a complete update from `before`: the image's bytes where the
// family writes them, the device's own bytes everywhere else. Expanders other than 400 whose
// installed version is 0x17 or lower also get their low range (256 to 2047).
std::vector<std::uint8_t> MemoryAfterUpdate(const DeviceTypeRow& row, std::uint8_t installedVersion,
                                            std::span<const std::uint8_t> before,
                                            std::span<const std::uint8_t> image);

// The most requests a "Find Device" and "Flash Device" of this row may send: every frame of the
// family, plus 49 failed attempts in each of its range calls, plus the identification's six (two
// of them confirming reads).
int ExchangeBound(const DeviceTypeRow& row);

} // namespace updater::bench
