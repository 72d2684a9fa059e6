// The flash plan of the device a run is for, from what "Find Device" found.
#pragma once

#include "devices/DeviceTypeTable.h"
#include "protocol/BlockTransfer.h"
#include "protocol/FormState.h"
#include "sequences/ByteRange.h"

namespace updater
{

// The plan of DeviceType with this installed version; a device type without a row is flashed
// as the default family is.
inline FlashPlan PlanOf(const FormState& f)
{
    if (auto plan = PlanFor(f.DeviceType, f.InstalledVersion)) return *plan;
    DeviceTypeRow row{};
    row.deviceType = f.DeviceType;
    row.imageWords = f.ImageWords;
    return PlanFor(row, f.InstalledVersion);
}

// The address of the last 4-word block of a word range, and the image byte its first word
// starts at.
constexpr std::int16_t LastBlock(const AddressRange& r)
{
    return static_cast<std::int16_t>(r.last - 3);
}
constexpr std::int16_t ImageOffset(const AddressRange& r)
{
    return static_cast<std::int16_t>(2 * r.first);
}
// The address of the last 64-byte write frame and of the last 16-byte read-back frame of a
// byte range.
constexpr std::int16_t LastWriteFrame(const AddressRange& r)
{
    return static_cast<std::int16_t>(r.last - 63);
}
constexpr std::int16_t LastVerifyFrame(const AddressRange& r)
{
    return static_cast<std::int16_t>(r.last - 15);
}

// A word range of the plan written in blocks and read back; read back alone.
inline bool WriteAndVerifyWords(FormState& f, const AddressRange& r)
{
    return WriteAndVerifyBlocks(f, r.first, LastBlock(r), ImageOffset(r));
}
inline bool VerifyWords(FormState& f, const AddressRange& r)
{
    return VerifyBlockRange(f, r.first, LastBlock(r), ImageOffset(r));
}

// A byte range of the plan written and read back (see ByteRange.h); read back alone.
inline bool WriteAndVerifyBytes(FormState& f, const AddressRange& r)
{
    return WriteAndVerifyByteRange(f, static_cast<std::int16_t>(r.first), LastWriteFrame(r),
                                   LastVerifyFrame(r));
}
inline bool ReadBackBytes(FormState& f, const AddressRange& r)
{
    return ReadBackByteRange(f, static_cast<std::int16_t>(r.first), LastVerifyFrame(r));
}

} // namespace updater
