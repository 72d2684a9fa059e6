#include "images/FirmwareImage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace updater
{
namespace
{

// A plain image without zero bytes, so that a byte left at 0 stands out.
std::vector<std::uint8_t> PlainImage(std::size_t bytes, unsigned salt)
{
    std::vector<std::uint8_t> plain(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        plain[i] = static_cast<std::uint8_t>(1 + (i * 7 + salt + i / 251) % 255);
    return plain;
}

struct Unpacked
{
    std::vector<std::uint8_t> resource, image;
    std::int16_t abort = 99;
};

void Unscramble(const ImageStore& store, int id, std::int32_t words, Unpacked& run)
{
    run.abort =
        UnscrambleImage(store, static_cast<std::int16_t>(id), words, run.resource, run.image) ? 0
                                                                                              : -1;
}

struct WholeCase
{
    const char* name;
    std::size_t plainBytes;
    std::int32_t words;
};

class UnscrambleWhole : public ::testing::TestWithParam<WholeCase>
{
};

TEST_P(UnscrambleWhole, YieldsThePlainBytesTheLengthAsks)
{
    const auto& c = GetParam();
    const auto plain = PlainImage(c.plainBytes, 3);
    MemoryImageStore store;
    store.jpg[108] = PackImage(plain, 108);
    ASSERT_EQ(store.jpg[108].size(), 4 * c.plainBytes);

    Unpacked run;
    run.image = {0xEE, 0xEE, 0xEE}; // a previous image is replaced, not extended
    Unscramble(store, 108, c.words, run);

    EXPECT_EQ(run.abort, 0);
    EXPECT_EQ(run.resource, store.jpg[108]);
    const std::vector<std::uint8_t> expected(plain.begin(), plain.begin() + 2 * c.words);
    EXPECT_EQ(run.image, expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, UnscrambleWhole,
                         ::testing::Values(WholeCase{"Words4096From32768Bytes", 8192, 4096},
                                           WholeCase{"Words8192From65536Bytes", 16384, 8192},
                                           WholeCase{"FirstHalfOf65536Bytes", 16384, 4096},
                                           WholeCase{"ZeroLengthGivesEmptyImage", 8192, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Worked by hand from the rule, independently of PackImage. Group 0: neighbour sum 1+2+3 = 6,
// byte 0x10 ^ key 0xA3 ^ 6 = 0xB5, key becomes 0xA9. Group 1: neighbour sum 0xFF+0xFF+0x00 =
// 0x1FE, of which only 0xFE counts; 0x20 ^ 0xA9 ^ 0xFE = 0x77; key becomes 0x1A7 (0xA7).
// Group 2 shows the key used only by its low 8 bits: 0x00 ^ 0xA7 ^ 0 = 0xA7. Group 3: 0xFF ^ 0xA7
// ^ (0x80+0x80+0x01 = 0x101 -> 0x01) = 0x59.
TEST(UnscrambleImage, KnownAnswerWorkedByHand)
{
    MemoryImageStore store;
    store.jpg[200] = {0x10, 0x01, 0x02, 0x03, 0x20, 0xFF, 0xFF, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0xFF, 0x80, 0x80, 0x01};
    Unpacked run;
    Unscramble(store, 200, 2, run);
    EXPECT_EQ(run.abort, 0);
    EXPECT_EQ(run.image, (std::vector<std::uint8_t>{0xB5, 0x77, 0xA7, 0x59}));
}

TEST(UnscrambleImage, MissingResourceLeavesBothBuffersAsTheyWere)
{
    MemoryImageStore store;
    store.jpg[100] = PackImage(PlainImage(8192, 1), 100);
    Unpacked run;
    run.resource = {1, 2, 3};
    run.image = {4, 5};
    Unscramble(store, 101, 4096, run);
    EXPECT_EQ(run.abort, -1);
    EXPECT_EQ(run.resource, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(run.image, (std::vector<std::uint8_t>{4, 5}));
}

// A stored byte group needs all four of its bytes; the image stops at the first incomplete one.
TEST(UnscrambleImage, ShortResourceStopsAtTheFirstByteItCannotProduce)
{
    const auto plain = PlainImage(8192, 5);
    const auto stored = PackImage(plain, 7);
    struct Cut
    {
        std::size_t storedBytes, imageBytesMade;
    };
    for (const Cut cut : {Cut{0, 0}, Cut{3, 0}, Cut{403, 100}, Cut{404, 101}, Cut{32767, 8191}})
    {
        SCOPED_TRACE("resource of " + std::to_string(cut.storedBytes) + " bytes");
        MemoryImageStore store;
        store.jpg[200].assign(stored.begin(), stored.begin() + cut.storedBytes);
        Unpacked run;
        Unscramble(store, 200, 4096, run);

        EXPECT_EQ(run.abort, -1);
        EXPECT_EQ(run.resource, store.jpg[200]);
        ASSERT_EQ(run.image.size(), 8192u);
        EXPECT_TRUE(
            std::equal(run.image.begin(), run.image.begin() + cut.imageBytesMade, plain.begin()));
        EXPECT_TRUE(std::all_of(run.image.begin() + cut.imageBytesMade, run.image.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

// With no neighbour sums the mask stays at the initial running key.
TEST(UnscrambleImage, AllZeroResourceGivesTheInitialKeyInEveryByte)
{
    MemoryImageStore store;
    store.jpg[300].assign(65536, 0);
    Unpacked run;
    Unscramble(store, 300, 8192, run);
    EXPECT_EQ(run.abort, 0);
    ASSERT_EQ(run.image.size(), 16384u);
    EXPECT_TRUE(
        std::all_of(run.image.begin(), run.image.end(), [](std::uint8_t b) { return b == 0xA3; }));
}

// Nothing carries over from one run to the next: the running key starts afresh each time.
TEST(UnscrambleImage, RunsAreIndependentOfEachOther)
{
    MemoryImageStore store;
    store.jpg[101] = PackImage(PlainImage(8192, 11), 1);
    store.jpg[107] = PackImage(PlainImage(16384, 12), 2);
    Unpacked first, other, again;
    Unscramble(store, 101, 4096, first);
    Unscramble(store, 107, 8192, other);
    again = other; // reuse the buffers of a different image
    Unscramble(store, 101, 4096, again);
    EXPECT_EQ(again.abort, 0);
    EXPECT_EQ(again.resource, first.resource);
    EXPECT_EQ(again.image, first.image);
}

TEST(PackImage, SeedChangesOnlyTheFillerNotTheImage)
{
    const auto plain = PlainImage(8192, 9);
    MemoryImageStore store;
    for (std::uint32_t seed : {0u, 1u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        store.jpg[1] = PackImage(plain, seed);
        EXPECT_EQ(PackImage(plain, seed), store.jpg[1]);
        EXPECT_NE(PackImage(plain, seed + 1), store.jpg[1]);
        Unpacked run;
        Unscramble(store, 1, 4096, run);
        EXPECT_EQ(run.image, plain);
    }
}

TEST(CheckPlainImageSize, AcceptsOnlyTheTwoImageSizes)
{
    EXPECT_EQ(CheckPlainImageSize(8192), std::nullopt);
    EXPECT_EQ(CheckPlainImageSize(16384), std::nullopt);
    for (std::size_t bytes : {0u, 8191u, 8193u, 12288u, 32768u})
    {
        const auto error = CheckPlainImageSize(bytes);
        ASSERT_TRUE(error.has_value()) << bytes;
        EXPECT_NE(error->find(std::to_string(bytes)), std::string::npos) << *error;
    }
}

} // namespace
} // namespace updater
