// Device types 106 and 108 (8192-byte images) and 107 (16384 bytes): one byte-addressed range
// from byte 3072 to the end of the image, written in 64-byte frames and read back in 16-byte
// frames. Bytes 0 to 3071 of the device are never written.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

struct SingleRangeVariant
{
    int progressMaximum;    // twice the bytes covered
    std::int16_t writeEnd;  // start of the last 64-byte frame
    std::int16_t verifyEnd; // start of the last 16-byte frame
};
extern const SingleRangeVariant kImage8K;
extern const SingleRangeVariant kImage16K;

// Bytes below this are never written: the device's own.
constexpr std::int16_t kSingleRangeFirstByte = 3072;

void FlashSingleRange(FormState& f, const SingleRangeVariant& v);
inline void FlashImage8K(FormState& f)
{
    FlashSingleRange(f, kImage8K);
}
inline void FlashImage16K(FormState& f)
{
    FlashSingleRange(f, kImage16K);
}

} // namespace updater
