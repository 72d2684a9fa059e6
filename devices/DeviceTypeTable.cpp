#include "devices/DeviceTypeTable.h"

#include "texts/Translatable.h"

#include <algorithm>

namespace updater
{

namespace
{
using device_table::kRows;

// Expanders whose installed firmware is 1.7 or older get their low range too.
constexpr std::uint8_t kLastVersionNeedingLowRange = 0x17;

// Blocks of four words (8 bytes) in a word range, frames of `bytes` in a byte range.
int Blocks(const AddressRange& r)
{
    return (r.last - r.first + 1) / 4;
}
int Frames(const AddressRange& r, int bytes)
{
    return (r.last - r.first + 1) / bytes;
}
} // namespace

std::span<const DeviceTypeRow> DeviceTypeRows()
{
    return kRows;
}

std::optional<DeviceTypeRow> FindDeviceType(std::uint8_t typeCode)
{
    const std::uint8_t key = DeviceTypeKey(typeCode);
    auto it =
        std::find_if(kRows.begin(), kRows.end(), [key](const auto& r) { return r.key == key; });
    if (it == kRows.end()) return std::nullopt;
    return *it;
}

const char* CategoryLabel(std::uint8_t typeCode)
{
    const auto row = FindDeviceType(typeCode);
    const Category category = row && row->key == typeCode ? row->category
                              : typeCode < 128            ? Category::Receiver
                                                          : Category::Transmitter;
    switch (category)
    {
    case Category::SatelliteReceiver:
        return UPDATER_TEXT("Status", "Satellite Receiver: v");
    case Category::Expander:
        return UPDATER_TEXT("Status", "Expander: v");
    case Category::Transmitter:
        return UPDATER_TEXT("Status", "Transmitter: v");
    case Category::Receiver:
        break;
    }
    return UPDATER_TEXT("Status", "Receiver: v");
}

bool AsksRfFirmware(std::uint8_t typeCode)
{
    const auto row = FindDeviceType(typeCode);
    return !(row && row->key == typeCode && !row->asksRf);
}

FlashPlan PlanFor(const DeviceTypeRow& row, std::uint8_t installedVersion)
{
    FlashPlan p;
    p.family = &Family(row.family);
    const std::int32_t lastByte = 2 * row.imageWords - 1;
    switch (row.family)
    {
    case FlashFamily::Default: // the top quarter, then the rest; the top quarter once more
        p.writes = {{3072, 4095}, {0, 3071}};
        p.reverified = {{3072, 4095}};
        // marker, loader, "EX", marker, upper, "EX", "QRV", lower, upper read back again
        p.longestRunExchanges = 2 + 2 * 82 + 2 + 2 * 256 + 2 + 2 * 768 + 256;
        p.rangePasses = 7;
        break;
    case FlashFamily::Type105: // words 16 and up, keeping the device's bytes 32 and 48 to 63
        p.writes = {{3072, 4095}, {16, 2047}, {2048, 3071}};
        p.reverified = {{3072, 4095}, {0, 2047}};
        p.kept = {{0, 32}, {48, 63}};
        p.ownBelow = 64;
        // words 0 to 31 read twice each (a failed attempt may cost both reads: two budgets),
        // marker, loader, "EX", marker, three kept words read twice, three ranges, "EX", two
        // ranges read back again
        p.longestRunExchanges =
            2 * 8 + 2 + 2 * 120 + 2 + 2 * 3 + 2 * (256 + 508 + 256) + 1 + 256 + 512;
        p.rangePasses = 12;
        break;
    case FlashFamily::SingleRange: // bytes 3072 to the end; the bytes below are the device's
        p.writes = {{3072, lastByte}};
        p.ownBelow = 3072;
        break;
    case FlashFamily::Expander: // bytes 2048 to the end, and for old firmware 256 to 2047 after
        p.writes = {{2048, lastByte}};
        p.ownBelow = 2048;
        if (row.lowRangeWhenOld && installedVersion <= kLastVersionNeedingLowRange)
        {
            p.writes.push_back({256, 2047});
            p.reverified = {{2048, lastByte}};
            p.ownBelow = 256;
        }
        // with the low range (the longer run): bytes 0 to 255 read twice each (two budgets),
        // main range, "EX", low range, main range and bytes 0 to 255 read back again, "EX"
        p.longestRunExchanges = 2 * 16 + 224 + 896 + 1 + 28 + 112 + 896 + 16 + 1;
        p.rangePasses = 8;
        break;
    }
    if (p.family->byteAddressed)
    {
        if (p.ownBelow > 0) p.kept = {{0, p.ownBelow - 1}};
        // The bar counts the first range's bytes twice: written and read back.
        p.progressMaximum = 2 * (p.writes[0].last - p.writes[0].first + 1);
        if (row.family == FlashFamily::SingleRange)
        {
            // the device's bytes below read twice each (a failed attempt may cost both reads:
            // two budgets), the range, the bytes below again
            p.longestRunExchanges =
                3 * (p.ownBelow / 16) + Frames(p.writes[0], 64) + Frames(p.writes[0], 16);
            p.rangePasses = 5;
        }
    }
    else
    {
        // Every block of the loader and the ranges written and read back, then the ranges
        // read back once more.
        int blocks = Blocks(LoaderWords(p.family->loader));
        for (const auto& r : p.writes) blocks += Blocks(r);
        int again = 0;
        for (const auto& r : p.reverified) again += Blocks(r);
        p.progressMaximum = 2 * blocks + again;
    }
    return p;
}

std::optional<FlashPlan> PlanFor(std::int16_t deviceType, std::uint8_t installedVersion)
{
    const DeviceTypeRow* row = RowOfDeviceType(deviceType);
    if (row == nullptr) return std::nullopt;
    return PlanFor(*row, installedVersion);
}

AddressRange LoaderWords(LoaderKind loader)
{
    switch (loader)
    {
    case LoaderKind::Standard:
        return {32, 359};
    case LoaderKind::Alternative:
        return {2560, 3039};
    case LoaderKind::None:
        break;
    }
    return {0, -1};
}

bool IsKept(const FlashPlan& plan, std::size_t index)
{
    return std::any_of(plan.kept.begin(), plan.kept.end(),
                       [index](const AddressRange& r)
                       { return index >= std::size_t(r.first) && index <= std::size_t(r.last); });
}

} // namespace updater
