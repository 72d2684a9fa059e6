#include "sequences/SingleRange.h"

#include "sequences/ByteRange.h"

namespace updater
{

namespace
{
constexpr std::int16_t kFirstByteWritten = 3072;
}

const SingleRangeVariant kImage8K{10240, 8128, 8176};
const SingleRangeVariant kImage16K{26624, 16320, 16368};

void FlashSingleRange(FormState& f, const SingleRangeVariant& v)
{
    f.Link.PurgeLink(); // status not examined
    f.Ui.SetProgressMaximum(v.progressMaximum);
    WriteAndVerifyByteRange(f, kFirstByteWritten, v.writeEnd, v.verifyEnd);
}

} // namespace updater
