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

std::optional<Sha256Digest> PlainImageDigest(int id, ByteView stored)
{
    if (IsLoaderImage(id)) return Sha256Of(stored);
    if (stored.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> plain(stored.size() / 4);
    if (!Unscramble(stored, plain.data(), plain.size())) return std::nullopt;
    return Sha256Of(plain);
}

namespace
{
// The whole plain image of id when its digest matches the one recorded, else nothing.
std::optional<std::vector<std::uint8_t>> IntactPlainImage(const ImageStore& store, int id)
{
    const auto stored = store.Jpg(id);
    const auto recorded = store.JpgDigest(id);
    if (!stored || !recorded) return std::nullopt;
    std::vector<std::uint8_t> plain;
    if (IsLoaderImage(id))
        plain.assign(stored->begin(), stored->end());
    else
    {
        if (stored->size() % 4 != 0) return std::nullopt;
        plain.resize(stored->size() / 4);
        if (!Unscramble(*stored, plain.data(), plain.size())) return std::nullopt;
    }
    if (Sha256Of(plain) != *recorded) return std::nullopt;
    return plain;
}
} // namespace

ImageCheck CheckRecordedImage(const ImageStore& store, int id)
{
    if (!store.Jpg(id)) return ImageCheck::Missing;
    return IntactPlainImage(store, id) ? ImageCheck::Intact : ImageCheck::Damaged;
}

bool IsPrefixOfRecordedImage(const ImageStore& store, int id, ByteView plain)
{
    const auto whole = IntactPlainImage(store, id);
    return whole && plain.size() <= whole->size() &&
           std::equal(plain.begin(), plain.end(), whole->begin());
}

} // namespace updater
