// The digest that ties each built-in "JPG" image to the build that embedded it. The digest is
// taken over the plain image, the bytes that are written into a device: a loader image as
// stored, a firmware image unscrambled. embed-data records it while building; Flash Device
// compares it before anything is written, so that a damaged program file or a bad memory page
// is refused rather than flashed.
#pragma once

#include "images/ImageStore.h"
#include "images/Sha256.h"

#include <optional>

namespace updater
{

// The two loader images are stored as they are written; every other "JPG" image is scrambled.
bool IsLoaderImage(int id);

// The digest of the plain image of a stored "JPG" resource (a firmware image unscrambled
// whole: one image byte per four stored bytes), or nothing when the stored bytes are not a
// whole image.
std::optional<Sha256Digest> PlainImageDigest(int id, ByteView stored);

enum class ImageCheck
{
    Intact,  // the plain image matches the digest recorded for it
    Missing, // the store has no such image
    Damaged, // no digest was recorded, or the image does not match it
};

// Checks "JPG" image id of the store against the digest recorded at build time.
ImageCheck CheckRecordedImage(const ImageStore& store, int id);

// True when plain is the first plain.size() bytes of image id and that image is intact: the
// bytes about to be written are the ones the build embedded.
bool IsPrefixOfRecordedImage(const ImageStore& store, int id, ByteView plain);

} // namespace updater
