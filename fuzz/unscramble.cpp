// The unscrambler on any stored resource, any image length and any earlier state.
//
// Invariants, against a separate unscrambler written here with an 8-bit key:
// - a resource of at least 8 x ImageWords bytes gives AbortFlag 0 and exactly the image;
// - a shorter one gives AbortFlag -1 and a new image of 2 x ImageWords bytes holding the bytes
//   of every complete group and 0 after them; no byte past the resource is read (ASan watches
//   the resource, which is kept in a buffer of its exact size);
// - a missing resource, or a negative length, gives AbortFlag -1 and leaves the earlier image
//   as it was (a missing resource also the earlier resource).
#include "Support.h"

#include "images/FirmwareImage.h"

#include <algorithm>

namespace
{

std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& stored, std::size_t bytes)
{
    std::vector<std::uint8_t> image(bytes, 0);
    std::uint8_t key = 0xA3;
    for (std::size_t k = 0; k < bytes && 4 * k + 3 < stored.size(); ++k)
    {
        const std::uint8_t sum =
            static_cast<std::uint8_t>(stored[4 * k + 1] + stored[4 * k + 2] + stored[4 * k + 3]);
        image[k] = stored[4 * k] ^ key ^ sum;
        key = static_cast<std::uint8_t>(key + sum);
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace updater;
    using namespace updater::fuzz;
    Reader in(data, size);
    const std::uint8_t mode = in.Byte();
    const std::int16_t deviceType = static_cast<std::int16_t>(in.U16());
    std::int32_t length = in.U16() % 2048;
    if ((mode & 0x0C) == 0x04) length = -1 - static_cast<std::int32_t>(in.U16());
    if ((mode & 0x0C) == 0x08) length = (mode & 0x10) ? 8192 : 4096;
    const bool present = (mode & 0x01) == 0;
    auto previousImage = in.Bytes(in.Byte() % 16);
    auto previousResource = in.Bytes(in.Byte() % 16);
    auto resource = in.Rest();
    // A long resource built from a short input: the input's bytes repeated to a chosen length.
    if ((mode & 0x02) && !resource.empty())
    {
        const std::size_t want = std::min<std::size_t>(resource[0] * 256u + 8u * 4096, 65536 + 8);
        std::vector<std::uint8_t> grown(want);
        for (std::size_t i = 0; i < want; ++i)
            grown[i] =
                static_cast<std::uint8_t>(resource[i % resource.size()] + i / resource.size());
        resource.swap(grown);
    }

    MemoryImageStore store;
    if (present) store.jpg[deviceType] = resource; // a buffer of exactly the resource's size
    std::vector<std::uint8_t> image = previousImage, stored = previousResource;
    std::int16_t abort = 7;
    abort = UnscrambleImage(store, deviceType, length, stored, image) ? 0 : -1;

    if (!present)
    {
        FUZZ_CHECK(abort == -1, "missing resource: AbortFlag %d", abort);
        FUZZ_CHECK(image == previousImage && stored == previousResource,
                   "missing resource changed the earlier data");
        return 0;
    }
    FUZZ_CHECK(stored == resource, "ResourceData is not the resource");
    if (length < 0)
    {
        FUZZ_CHECK(abort == -1 && image == previousImage, "negative length: AbortFlag %d", abort);
        return 0;
    }
    const std::size_t bytes = 2 * static_cast<std::size_t>(length);
    const auto want = Reference(resource, bytes);
    FUZZ_CHECK(image == want, "image differs from the reference (length %d, resource %zu bytes)",
               length, resource.size());
    if (resource.size() >= 4 * bytes)
        FUZZ_CHECK(abort == 0, "complete resource: AbortFlag %d", abort);
    else
        FUZZ_CHECK(abort == -1, "short resource (%zu of %zu bytes): AbortFlag %d", resource.size(),
                   4 * bytes, abort);
    return 0;
}
