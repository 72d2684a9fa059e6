/*
 * Serves compiled-in resources by scanning builtin_data::Items for the first item of the wanted
 * kind and id, with a linear scan on every call.
 */
#include "images/BuiltInImages.h"

namespace updater
{

namespace
{

std::optional<ByteView> Find(builtin_data::Kind kind, int id)
{
    for (const auto& item : builtin_data::Items())
        if (item.kind == kind && item.id == id)
            return ByteView(reinterpret_cast<const std::uint8_t*>(item.bytes), item.size);
    return std::nullopt;
}

} // namespace

std::optional<ByteView> BuiltInImages::Jpg(int id) const
{
    return Find(builtin_data::Kind::Jpg, id);
}

std::optional<Sha256Digest> BuiltInImages::JpgDigest(int id) const
{
    for (const auto& item : builtin_data::Items())
        if (item.kind == builtin_data::Kind::Jpg && item.id == id && item.hasDigest)
            return item.digest;
    return std::nullopt;
}

std::optional<ByteView> BuiltInImages::Bitmap(int id) const
{
    return Find(builtin_data::Kind::Bitmap, id);
}

std::optional<ByteView> BuiltInImages::Icon(int size) const
{
    // Icons are keyed by their size, stored in the id field.
    return Find(builtin_data::Kind::Icon, size);
}

} // namespace updater
