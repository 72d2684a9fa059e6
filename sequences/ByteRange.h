// Writing a byte-addressed range of the image in frames of WriteFrameSize bytes, and reading it
// back in frames of VerifyFrameSize bytes (64 and 16 for every caller). The image index equals
// the device address. Each call has a budget of 50 failed attempts; the attempt that spends the
// last one decides the result: AbortFlag -1 when the device refused (a wrong acknowledge, a
// wrong byte or checksum), -2 when the link failed or the reply letters were wrong. A call that
// completes sets AbortFlag to 0. The progress bar shows the address; neither shows a message.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

void WriteByteRange(FormState& f);
void VerifyByteRange(FormState& f);

// The pair as the family sequences use it: write the range, purge, read it back; each failing
// pass shows its message ("Write Failure!", "Read Failure!" or "Update Failure!"). True when
// both passes succeeded.
bool WriteAndVerifyByteRange(FormState& f, std::int16_t blockStart, std::int16_t writeEnd,
                             std::int16_t verifyEnd);
// The second half of the pair alone: purge, read the range back, show the message of a failed
// pass. True when it succeeded.
bool ReadBackByteRange(FormState& f, std::int16_t blockStart, std::int16_t verifyEnd);

} // namespace updater
