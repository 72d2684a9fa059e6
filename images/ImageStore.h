// The program's built-in resources: firmware and loader images (type "JPG", by numeric id),
// device pictures (bitmaps, by numeric id) and the window icon.
#pragma once

#include "images/Sha256.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace updater
{

using ByteView = std::span<const std::uint8_t>;

class ImageStore
{
public:
    virtual ~ImageStore() = default;
    // The bytes of the resource of type "JPG" with this id, or nothing.
    virtual std::optional<ByteView> Jpg(int id) const = 0;
    // The digest of the plain image of "JPG" resource id recorded when the data was built (see
    // images/ImageDigest.h), or nothing.
    virtual std::optional<Sha256Digest> JpgDigest(int id) const = 0;
    // The bitmap with this id as a complete .bmp file, or nothing.
    virtual std::optional<ByteView> Bitmap(int id) const = 0;
    // The window icon of this size (16 or 32) as a .png file, or nothing.
    virtual std::optional<ByteView> Icon(int size) const = 0;
};

// A store filled by hand: used by tests and by the bench to stand in for odd product data.
class MemoryImageStore : public ImageStore
{
public:
    std::map<int, std::vector<std::uint8_t>> jpg, bitmap, icon;
    std::map<int, Sha256Digest> jpgDigest;

    std::optional<ByteView> Jpg(int id) const override { return Find(jpg, id); }
    std::optional<Sha256Digest> JpgDigest(int id) const override
    {
        auto it = jpgDigest.find(id);
        if (it == jpgDigest.end()) return std::nullopt;
        return it->second;
    }
    std::optional<ByteView> Bitmap(int id) const override { return Find(bitmap, id); }
    std::optional<ByteView> Icon(int size) const override { return Find(icon, size); }

private:
    static std::optional<ByteView> Find(const std::map<int, std::vector<std::uint8_t>>& m, int id)
    {
        auto it = m.find(id);
        if (it == m.end()) return std::nullopt;
        return ByteView(it->second);
    }
};

} // namespace updater
