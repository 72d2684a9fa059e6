/*
 * Prepares a device's loader in two steps. WriteLoaderMarker writes one 8-byte block at the marker
 * address and reads it back. InstallLoader writes and verifies the loader image, hands over with
 * "EX" and checks that the marker is still there. Both steps share BlockAddress, FrameChecksum and
 * the link buffers with the block transfers, and every failure ends in Fail. The two variants
 * differ only in kind, marker and loader image.
 */
#include "protocol/LoaderPreparation.h"

#include "images/ImageDigest.h"
#include "protocol/BlockTransfer.h"
#include "protocol/Frames.h"
#include "protocol/Messages.h"

namespace updater
{

const LoaderVariant kDefaultLoader{
    LoaderKind::Standard, {0x5A, 0xA5, 0x3C, 0xC3, 0x69, 0x96, 0x0F, 0xF0}, 1};
const LoaderVariant kAltLoader{
    LoaderKind::Alternative, {0xA5, 0x5A, 0xC3, 0x3C, 0x96, 0x69, 0xF0, 0x0F}, 2};

const LoaderVariant* LoaderOf(LoaderKind kind)
{
    switch (kind)
    {
    case LoaderKind::Standard:
        return &kDefaultLoader;
    case LoaderKind::Alternative:
        return &kAltLoader;
    case LoaderKind::None:
        break;
    }
    return nullptr;
}

namespace
{

// Reply bytes 3..10 equal the marker, in order.
bool MarkerInReply(const FormState& f, const LoaderVariant& v)
{
    for (int i = 0; i < 8; ++i)
        if (f.Link.Rx(3 + i) != v.marker[i]) return false;
    return true;
}

// Reads the block at the marker's address: "RM" and 12 reply bytes.
bool ReadMarkerBlock(FormState& f)
{
    f.BlockAddress = kLoaderMarkerAddress;
    AssignRequest(f.Link, "RM", f.BlockAddress);
    f.FrameChecksum = AddressChecksum(f.BlockAddress);
    return Exchange(f.Link, 12);
}
} // namespace

void WriteLoaderMarker(FormState& f, const LoaderVariant& v)
{
    f.BlockAddress = kLoaderMarkerAddress;
    // This is a single attempt with no retry budget: a failed exchange or a missing acknowledge
    // gives up at once.
    BuildWriteFrame(f, v.marker.data(), 8);
    if (!(Exchange(f.Link, 3) && AcknowledgeOk(f.Link)))
        return Fail(f, msg::kCommunicationFailureTitle, msg::kCheckConnection);

    if (!ReadMarkerBlock(f)) return Fail(f, msg::kWriteFailureTitle, msg::kCannotBeFlashed);
    // ReadMarkerBlock seeded FrameChecksum with the address checksum. The eight reply bytes are
    // folded in here, and the result is compared with reply byte 11.
    for (int i = 0; i < 8; ++i) f.FrameChecksum ^= f.Link.Rx(3 + i);
    if (f.Link.Rx(11) != f.FrameChecksum || !MarkerInReply(f, v))
        return Fail(f, msg::kWriteFailureTitle, msg::kCannotBeFlashed);
}

void InstallLoader(FormState& f, const LoaderVariant& v)
{
    f.Link.PurgeLink(); // status not examined

    const auto loader = f.Store.Jpg(v.loaderImageId);
    if (!loader) return Fail(f, msg::kWriteFailureTitle, msg::kLoaderWriteError);
    if (!IsPrefixOfRecordedImage(f.Store, v.loaderImageId, *loader))
        return Fail(f, msg::kUpdateFailureTitle, msg::kDamagedProgram);
    // ImageData now holds only the loader, so block offset 0 below is its first byte.
    f.ImageData.assign(loader->begin(), loader->end());

    const AddressRange words = LoaderWords(v.kind);
    // BlockEnd is the last address at which a 4-address block may start. A range ending at 359
    // gives 356, whose block covers 356..359.
    if (!WriteAndVerifyBlocks(f, static_cast<std::int16_t>(words.first),
                              static_cast<std::int16_t>(words.last - 3), 0))
        return Fail(f, msg::kWriteFailureTitle, msg::kLoaderWriteError);

    AssignRequest(f.Link, "EX");
    if (!(Exchange(f.Link, 2) && f.Link.RxStartsWith("EX")))
        return Fail(f, msg::kWriteFailureTitle, msg::kCommunicationError);
    // The marker must have survived the hand-over; its checksum is not examined here.
    if (!ReadMarkerBlock(f) || !MarkerInReply(f, v))
        return Fail(f, msg::kWriteFailureTitle, msg::kCommunicationError);
}

} // namespace updater
