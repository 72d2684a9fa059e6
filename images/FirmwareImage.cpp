/*
 * Converts between a firmware image and its stored form, four stored bytes per image byte.
 * Unscramble and PackImage apply the same mask, a running key starting at kInitialRunningKey and
 * advanced by each group's neighbour sum, so PackImage's output unscrambles back to its input.
 * UnscrambleImage loads a resource from an ImageStore and runs Unscramble over it.
 */
#include "images/FirmwareImage.h"

namespace updater
{

bool Unscramble(ByteView stored, std::uint8_t* plain, std::size_t count)
{
    std::uint32_t runningKey = kInitialRunningKey;
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t i = 4 * k;
        // Group k needs stored bytes 4k to 4k+3, so count image bytes need 4 x count stored bytes.
        // Entries before k are already written.
        if (i + 3 >= stored.size()) return false; // the stored bytes end before the image does
        const std::uint8_t neighbourSum = static_cast<std::uint8_t>(
            static_cast<std::uint32_t>(stored[i + 1]) + stored[i + 2] + stored[i + 3]);
        // Example: group {0x10, 1, 2, 3} with key 0xA3 has sum 6 and gives 0x10 ^ 0xA3 ^ 0x06 =
        // 0xB5, and the key becomes 0xA9. Only the key's low byte is used, so its 32-bit wrap does
        // not matter.
        plain[k] = stored[i] ^ static_cast<std::uint8_t>(runningKey & 0xFF) ^ neighbourSum;
        runningKey += neighbourSum;
    }
    return true;
}

bool UnscrambleImage(const ImageStore& store, std::int16_t DeviceType, std::int32_t ImageWords,
                     std::vector<std::uint8_t>& ResourceData, std::vector<std::uint8_t>& ImageData)
{
    auto resource = store.Jpg(DeviceType);
    if (!resource) return false;
    // ResourceData is replaced before the length check, so a negative length still leaves the new
    // resource here while ImageData keeps its old contents.
    ResourceData.assign(resource->begin(), resource->end());

    // A negative length cannot be allocated; treat it as the failed allocation it would be.
    if (ImageWords < 0) return false;
    // Example: 4096 words give 8192 image bytes, which need 32768 stored bytes.
    const auto count = 2 * static_cast<std::size_t>(ImageWords);
    ImageData.assign(count, 0);
    return Unscramble(ResourceData, ImageData.data(), count);
}

std::vector<std::uint8_t> PackImage(ByteView plain, std::uint32_t seed)
{
    std::vector<std::uint8_t> stored(plain.size() * 4);
    std::uint32_t state = seed ? seed : 0x9E3779B9u; // xorshift32 must not start at 0
    auto next = [&state]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Each draw returns the state's top byte.
        return static_cast<std::uint8_t>(state >> 24);
    };
    std::uint32_t runningKey = kInitialRunningKey;
    for (std::size_t k = 0; k < plain.size(); ++k)
    {
        std::uint8_t* group = &stored[4 * k];
        group[1] = next();
        group[2] = next();
        group[3] = next();
        const std::uint8_t neighbourSum =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(group[1]) + group[2] + group[3]);
        group[0] = plain[k] ^ static_cast<std::uint8_t>(runningKey & 0xFF) ^ neighbourSum;
        runningKey += neighbourSum;
    }
    return stored;
}

std::optional<std::string> CheckPlainImageSize(std::size_t plainBytes)
{
    if (plainBytes == 8192 || plainBytes == 16384) return std::nullopt;
    return "a plain image must be 8192 bytes (4096 words) or 16384 bytes (8192 words), not " +
           std::to_string(plainBytes);
}

} // namespace updater
