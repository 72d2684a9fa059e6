// Preparing the device's loader before a word-addressed update: an 8-byte marker is written to
// the block at address 4092 and read back; then a loader image is written and verified, "EX"
// hands over to it, and the marker must still be in place. The firmware's own last block later
// replaces the marker.
//
// The default family and device type 105 use the same procedures with their own marker, loader
// image and range (the ...Alt twins belong to 105). Every failure shows one message and sets
// AbortFlag to -1.
#pragma once

#include "devices/DeviceTypeTable.h"
#include "protocol/FormState.h"

#include <array>
#include <cstdint>

namespace updater
{

constexpr std::int32_t kLoaderMarkerAddress = 4092;

struct LoaderVariant
{
    LoaderKind kind; // its words in the device: LoaderWords(kind)
    std::array<std::uint8_t, 8> marker;
    int loaderImageId; // "JPG" resource, used as stored
};

extern const LoaderVariant kDefaultLoader; // LoaderMarker, loader image 1, words 32..359
extern const LoaderVariant kAltLoader;     // LoaderMarkerAlt, loader image 2, words 2560..3039
// The variant of a family's loader; nullptr for None.
const LoaderVariant* LoaderOf(LoaderKind kind);

void WriteLoaderMarker(FormState& f, const LoaderVariant& v);
void InstallLoader(FormState& f, const LoaderVariant& v);

inline void WriteLoaderMarker(FormState& f)
{
    WriteLoaderMarker(f, kDefaultLoader);
}
inline void WriteLoaderMarkerAlt(FormState& f)
{
    WriteLoaderMarker(f, kAltLoader);
}
inline void InstallLoader(FormState& f)
{
    InstallLoader(f, kDefaultLoader);
}
inline void InstallLoaderAlt(FormState& f)
{
    InstallLoader(f, kAltLoader);
}

} // namespace updater
