// Writing a word-addressed range of the image in 8-byte blocks, and reading it back.
//
// The caller sets BlockStart, BlockEnd (the last address at which a block may start) and
// BlockOffset (the ImageData index of the first byte) right before each call. A block covers
// four addresses. Each call has a budget of 50 failed attempts for all its blocks together; a
// failed attempt sends the same frame again. Spending the budget sets AbortFlag to -1; neither
// procedure shows a message. Both advance ProgressCount and the progress bar once per block and
// yield to the window before every attempt.
#pragma once

#include "protocol/FormState.h"

namespace updater
{

constexpr std::int32_t kRetryBudget = 50;

// What went wrong in a failed attempt of a range loop: the frame did not go out, no reply, a
// reply cut short, a read the driver failed (the whole reply may have arrived), wrong reply
// letters, a wrong checksum, a write not acknowledged, a read-back byte that differs from the
// image.
enum class AttemptFailure : std::uint8_t
{
    Send,
    NoReply,
    Short,
    ReadError,
    Letters,
    Checksum,
    Acknowledge,
    Data,
};
const char* AttemptFailureName(AttemptFailure cause);
// The failure of an exchange that returned false, from what the link was left with.
AttemptFailure ExchangeFailure(const BoxLink& link);

// Counts a failed attempt of a range loop (block or byte range) and reports it to the support
// log with its frame, address, cause and the attempts left. True when the budget is spent:
// AbortFlag is then set to `failure` and the call gives up. Otherwise the frame is about to go
// out again, and whatever the device sent after the failed read gave up (a reply that came
// late) is discarded first, so that it is not taken for the answer to the resent frame.
bool RetryBudgetSpent(FormState& f, Abort failure, AttemptFailure cause);

void WriteBlocks(FormState& f);
void VerifyBlocks(FormState& f);

// Sets the range and reads it back. True when the pass left AbortFlag 0.
bool VerifyBlockRange(FormState& f, std::int16_t blockStart, std::int16_t blockEnd,
                      std::int16_t blockOffset);

// The calling order every caller uses: set the range, write it; set the same range again,
// verify it. True when both passes left AbortFlag 0.
bool WriteAndVerifyBlocks(FormState& f, std::int16_t blockStart, std::int16_t blockEnd,
                          std::int16_t blockOffset);

} // namespace updater
