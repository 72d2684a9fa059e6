// The resources compiled into the program: the product data the build embedded (or the
// demonstration data generated in its place). Nothing is read from disk.
#pragma once

#include "images/ImageStore.h"

#include <cstddef>
#include <span>

namespace updater
{

class BuiltInImages : public ImageStore
{
public:
    std::optional<ByteView> Jpg(int id) const override;
    std::optional<Sha256Digest> JpgDigest(int id) const override;
    std::optional<ByteView> Bitmap(int id) const override;
    std::optional<ByteView> Icon(int size) const override;
};

// The table behind BuiltInImages, written by embed-data into a generated source file.
namespace builtin_data
{

enum class Kind
{
    Jpg,
    Bitmap,
    Icon,
};

struct Item
{
    Kind kind;
    int id; // resource id, or the icon's size
    const char* bytes;
    std::size_t size;
    bool hasDigest = false;
    Sha256Digest digest{}; // of the plain image (images/ImageDigest.h)
};

std::span<const Item> Items();

} // namespace builtin_data

} // namespace updater
