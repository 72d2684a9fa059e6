// The digest that ties each built-in image to its build: SHA-256 against the published known
// answers, and the recorded digests against the images the program carries, whole and damaged.
#include "images/ImageDigest.h"
#include "images/BuiltInImages.h"
#include "images/FirmwareImage.h"
#include "images/Sha256.h"
#include "tools/ProductData.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace updater
{
namespace
{

ByteView Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The examples published with the SHA-256 standard.
TEST(Sha256, GivesThePublishedAnswers)
{
    EXPECT_EQ(ToHex(Sha256Of(Bytes(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ToHex(Sha256Of(Bytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string million(1000000, 'a');
    EXPECT_EQ(ToHex(Sha256Of(Bytes(million))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// 56 bytes: the padding takes a block of its own. Fed in two pieces split at every position,
// so that every way of filling the pending block is taken.
TEST(Sha256, GivesTheSameAnswerHoweverTheBytesArrive)
{
    const std::string_view message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (std::size_t split = 0; split <= message.size(); ++split)
    {
        Sha256 sha;
        sha.Add(Bytes(message.substr(0, split)));
        sha.Add(Bytes(message.substr(split)));
        EXPECT_EQ(ToHex(sha.Finish()),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1")
            << "split at " << split;
    }
}

// The build recorded, for every loader and firmware image, the digest of the bytes a device
// receives: a loader as stored, a firmware image unscrambled.
TEST(ImageDigest, EveryBuiltInImageMatchesWhatTheBuildRecorded)
{
    const BuiltInImages store;
    for (const auto& item : product_data::kFirmwareItems)
    {
        SCOPED_TRACE("JPG " + std::to_string(item.id));
        EXPECT_EQ(CheckRecordedImage(store, item.id), ImageCheck::Intact);
        const auto stored = store.Jpg(item.id);
        ASSERT_TRUE(stored && store.JpgDigest(item.id));
        std::vector<std::uint8_t> plain(stored->begin(), stored->end());
        if (item.id > 2)
        {
            std::vector<std::uint8_t> resource;
            std::int16_t abort = 0;
            abort = UnscrambleImage(store, static_cast<std::int16_t>(item.id),
                                    static_cast<std::int32_t>(stored->size() / 8), resource, plain)
                        ? 0
                        : -1;
            ASSERT_EQ(abort, 0);
        }
        EXPECT_EQ(*store.JpgDigest(item.id), Sha256Of(plain));
    }
    EXPECT_FALSE(store.JpgDigest(100 + 1000).has_value());
}

// A copy of one built-in image with its recorded digest, damaged in one bit.
MemoryImageStore CopyOf(int id)
{
    const BuiltInImages builtIn;
    MemoryImageStore copy;
    const auto stored = *builtIn.Jpg(id);
    copy.jpg[id].assign(stored.begin(), stored.end());
    copy.jpgDigest[id] = *builtIn.JpgDigest(id);
    return copy;
}

TEST(ImageDigest, OneFlippedBitAnywhereIsDamage)
{
    struct Case
    {
        int id;
        std::size_t storedByte; // in a firmware image: 4k carries image byte k, 4k+1..3 its mask
        int bit;
    };
    for (const Case c : {Case{1, 0, 0}, Case{2, 959, 7}, Case{106, 0, 3}, Case{106, 5, 0},
                         Case{106, 32767, 7}, Case{300, 40000, 1}})
    {
        SCOPED_TRACE("JPG " + std::to_string(c.id) + " byte " + std::to_string(c.storedByte));
        auto store = CopyOf(c.id);
        ASSERT_EQ(CheckRecordedImage(store, c.id), ImageCheck::Intact);
        store.jpg[c.id][c.storedByte] ^= static_cast<std::uint8_t>(1 << c.bit);
        EXPECT_EQ(CheckRecordedImage(store, c.id), ImageCheck::Damaged);
    }
}

TEST(ImageDigest, NoImageIsMissingAndNoDigestIsDamage)
{
    auto store = CopyOf(106);
    EXPECT_EQ(CheckRecordedImage(store, 107), ImageCheck::Missing);
    store.jpgDigest.clear();
    EXPECT_EQ(CheckRecordedImage(store, 106), ImageCheck::Damaged);
}

TEST(ImageDigest, TheBytesAboutToBeWrittenMustBeAPrefixOfTheIntactImage)
{
    auto store = CopyOf(1);
    std::vector<std::uint8_t> loader = store.jpg[1];
    EXPECT_TRUE(IsPrefixOfRecordedImage(store, 1, loader));
    EXPECT_TRUE(IsPrefixOfRecordedImage(store, 1, ByteView(loader).first(100)));
    loader.push_back(0);
    EXPECT_FALSE(IsPrefixOfRecordedImage(store, 1, loader));
    loader.pop_back();
    loader[655] ^= 1;
    EXPECT_FALSE(IsPrefixOfRecordedImage(store, 1, loader));
}

} // namespace
} // namespace updater
