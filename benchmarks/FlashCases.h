// The families as the benchmarks flash them, each on its simulated box, and the data they carry.
#pragma once

#include "images/ImageStore.h"
#include "sim/SimBox.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace updater::benchmarks
{

// A family as the benchmarks flash it: the device connected and the box it hangs on.
struct FlashCase
{
    const char* name; // "default", "105", ...
    std::uint8_t typeCode;
    std::uint8_t installedVersion; // decides the expander's low range
    BoxKind box = BoxKind::DeviceProgrammer;
};
const std::vector<FlashCase>& FlashCases();
const FlashCase& FindCase(const std::string& name);
sim::DeviceSetup SetupFor(const FlashCase& c);
// The simulated box of a case: wire-timed, not waiting.
std::unique_ptr<sim::SimBox> BoxFor(const FlashCase& c);
// The built-in data, loaded once.
const ImageStore& Store();

} // namespace updater::benchmarks
