#include "sequences/SingleRange.h"

#include "sequences/ByteRange.h"

namespace updater
{

const SingleRangeVariant kImage8K{10240, 8128, 8176};
const SingleRangeVariant kImage16K{26624, 16320, 16368};

void FlashSingleRange(FormState& f, const SingleRangeVariant& v)
{
    f.Link.PurgeLink(); // status not examined
    f.Ui.SetProgressMaximum(v.progressMaximum);
    // Bytes below the range are the device's own (see FlashDevice.h).
    if (!TakeUnwrittenBytes(f, 0, kSingleRangeFirstByte - 16)) return;
    if (!WriteAndVerifyByteRange(f, kSingleRangeFirstByte, v.writeEnd, v.verifyEnd)) return;
    CheckUnwrittenBytes(f, 0, kSingleRangeFirstByte - 16);
}

} // namespace updater
