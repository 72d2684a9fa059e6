#include "images/ImageDigest.h"

#include "images/FirmwareImage.h"

#include <algorithm>
#include <vector>

namespace updater
{

bool IsLoaderImage(int id)
{
    return id == 1 || id == 2;
}

namespace
{
// The bytes a device receives of a stored "JPG" image: a loader as stored, a firmware image
// unscrambled whole (one image byte per four stored bytes); nothing when it is not whole.
std::optional<std::vector<std::uint8_t>> PlainImage(int id, ByteView stored)
{
    if (IsLoaderImage(id)) return std::vector<std::uint8_t>(stored.begin(), stored.end());
    if (stored.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> plain(stored.size() / 4);
    if (!Unscramble(stored, plain.data(), plain.size())) return std::nullopt;
    return plain;
}
} // namespace

std::optional<Sha256Digest> PlainImageDigest(int id, ByteView stored)
{
    const auto plain = PlainImage(id, stored);
    if (!plain) return std::nullopt;
    return Sha256Of(*plain);
}

std::optional<std::vector<std::uint8_t>> RecordedPlainImage(const ImageStore& store, int id)
{
    const auto stored = store.Jpg(id);
    const auto recorded = store.JpgDigest(id);
    if (!stored || !recorded) return std::nullopt;
    auto plain = PlainImage(id, *stored);
    if (!plain || Sha256Of(*plain) != *recorded) return std::nullopt;
    return plain;
}

ImageCheck CheckRecordedImage(const ImageStore& store, int id)
{
    if (!store.Jpg(id)) return ImageCheck::Missing;
    return RecordedPlainImage(store, id) ? ImageCheck::Intact : ImageCheck::Damaged;
}

bool IsPrefixOfRecordedImage(const ImageStore& store, int id, ByteView plain)
{
    const auto whole = RecordedPlainImage(store, id);
    return whole && plain.size() <= whole->size() &&
           std::equal(plain.begin(), plain.end(), whole->begin());
}

} // namespace updater
