/*
 * Builds the memory a simulated device should hold after a full update, and judges what a
 * simulated flash left behind. ExpectedMemory looks up the type's row, unscrambles its image from
 * the store, and hands both to MemoryAfterUpdate. MemoryAfterUpdate lays the image over the
 * device's earlier contents, except where the plan keeps bytes. MemoryFinding checks a finished
 * device against an image, using the device's per-byte written and read-back marks.
 */
#include "sim/ExpectedMemory.h"

#include "images/FirmwareImage.h"

#include <algorithm>
#include <cstdio>

namespace updater::sim
{

std::uint8_t HardwareCodeFor(const std::optional<DeviceTypeRow>& row)
{
    // A type code without a row takes the default family's code.
    return Family(row ? row->family : FlashFamily::Default).hardwareCode;
}

DeviceSetup DeviceOfType(std::uint8_t typeCode, std::uint8_t installedVersion)
{
    DeviceSetup setup;
    setup.typeCode = typeCode;
    setup.installedVersion = installedVersion;
    setup.hardwareCode = HardwareCodeFor(FindDeviceType(typeCode));
    return setup;
}

std::vector<std::uint8_t> MemoryAfterUpdate(const DeviceTypeRow& row, std::uint8_t installedVersion,
                                            std::span<const std::uint8_t> before,
                                            std::span<const std::uint8_t> image)
{
    std::vector<std::uint8_t> memory(before.begin(), before.end());
    // Every byte of the image's length, apart from those the plan keeps.
    const FlashPlan plan = PlanFor(row, installedVersion);
    // imageWords counts 16-bit words, so 4096 words give 8192 bytes. The loop also stops at the
    // shorter of the memory and the image, so bytes past either stay as they were.
    const std::size_t length = 2 * static_cast<std::size_t>(row.imageWords);
    for (std::size_t i = 0; i < length && i < memory.size() && i < image.size(); ++i)
        if (!IsKept(plan, i)) memory[i] = image[i];
    return memory;
}

std::optional<std::vector<std::uint8_t>> ExpectedMemory(const ImageStore& store,
                                                        const DeviceSetup& setup,
                                                        std::span<const std::uint8_t> before)
{
    const auto row = FindDeviceType(setup.typeCode);
    if (!row) return std::nullopt;
    std::vector<std::uint8_t> resource, image;
    if (!UnscrambleImage(store, row->deviceType, row->imageWords, resource, image))
        return std::nullopt;
    return MemoryAfterUpdate(*row, setup.installedVersion, before, image);
}

namespace
{
std::string HexAddress(std::size_t i)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%04zX", i);
    return text;
}
} // namespace

std::string MemoryFinding(const SimDevice& device, const std::vector<std::uint8_t>& image)
{
    if (image.size() != device.memory.size())
        return "the image is " + std::to_string(image.size()) + " bytes, the device holds " +
               std::to_string(device.memory.size());
    std::size_t stored = 0;
    for (std::size_t i = 0; i < image.size(); ++i)
    {
        // Bytes never written are skipped, so the device's own bytes may differ from the image
        // without a finding. The first written byte that differs, or that was not read back, ends
        // the scan.
        if (!device.written[i]) continue;
        ++stored;
        if (device.memory[i] != image[i])
            return "byte " + HexAddress(i) + " differs from the image";
        if (!device.readBack[i]) return "byte " + HexAddress(i) + " was never read back";
    }
    return stored == 0 ? "nothing was written" : "";
}

} // namespace updater::sim
