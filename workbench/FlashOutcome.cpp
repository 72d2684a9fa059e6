#include "workbench/FlashOutcome.h"

#include <algorithm>

namespace updater::bench
{

namespace
{
// "QRV", then the identification read, the top read and "IF", each with its confirmation.
constexpr int kIdentificationRequests = 7;
constexpr int kTolerated = 49; // failed attempts one range call survives
} // namespace

std::vector<std::uint8_t> MemoryAfterUpdate(const DeviceTypeRow& row, std::uint8_t installedVersion,
                                            std::span<const std::uint8_t> before,
                                            std::span<const std::uint8_t> image)
{
    std::vector<std::uint8_t> memory(before.begin(), before.end());
    const auto copy = [&](std::size_t from, std::size_t to) // inclusive
    {
        for (std::size_t i = from; i <= to && i < memory.size() && i < image.size(); ++i)
            memory[i] = image[i];
    };
    const std::size_t last = 2 * static_cast<std::size_t>(row.imageLength) - 1;
    switch (FamilyOf(row.deviceType))
    {
    case FlashFamily::Default:
        copy(0, 8191);
        break;
    case FlashFamily::Type105: // words 16 and up, keeping the device's bytes 32 and 48 to 63
        copy(32, 8191);
        memory[32] = before[32];
        std::copy(before.begin() + 48, before.begin() + 64, memory.begin() + 48);
        break;
    case FlashFamily::SingleRange:
        copy(3072, last);
        break;
    case FlashFamily::Expander:
        copy(2048, last);
        if (row.deviceType != 400 && installedVersion <= 0x17) copy(256, 2047);
        break;
    }
    return memory;
}

int ExchangeBound(const DeviceTypeRow& row)
{
    int frames = 0, rangeCalls = 0;
    switch (FamilyOf(row.deviceType))
    {
    case FlashFamily::Default: // marker, loader, "EX", marker, upper, "EX", "QRV", lower,
                               // upper read back again
        frames = 2 + 2 * 82 + 2 + 2 * 256 + 2 + 2 * 768 + 256;
        rangeCalls = 7;
        break;
    case FlashFamily::Type105: // seven words read twice each (the first four with a budget of
                               // their own), marker, loader, "EX", marker, three ranges, "EX",
                               // two ranges read back again
        frames = 2 * 7 + 2 + 2 * 120 + 2 + 2 * (256 + 508 + 256) + 1 + 256 + 512;
        rangeCalls = 11;
        break;
    case FlashFamily::SingleRange:
        frames = row.imageLength == 8192 ? 208 + 832 : 80 + 320;
        rangeCalls = 2;
        break;
    case FlashFamily::Expander: // main range, "EX", low range, main range read back again, "EX"
        frames = 224 + 896 + 1 + 28 + 112 + 896 + 1;
        rangeCalls = 5;
        break;
    }
    return kIdentificationRequests + frames + kTolerated * rangeCalls;
}

} // namespace updater::bench
