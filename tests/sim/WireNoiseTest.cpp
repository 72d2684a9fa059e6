// The line's noise: how many bits it flips, and that a seed replays it.
#include "sim/WireNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace updater::sim
{
namespace
{

// Bits that differ between what was sent and what arrived.
std::size_t FlippedBits(const std::vector<std::uint8_t>& sent, const std::vector<std::uint8_t>& got)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) n += std::popcount(unsigned(sent[i] ^ got[i]));
    return n;
}

TEST(WireNoise, FlipsBitsAtItsRate)
{
    const std::vector<std::uint8_t> sent{0x00, 0xFF, 0x5A, 0x01};
    WireNoise noise;
    auto got = sent;
    noise.Reset(0, 0, 7); // a clean line
    EXPECT_EQ(noise.Pass(got.data(), got.size()), 0u);
    EXPECT_EQ(got, sent);

    noise.Reset(1, 0, 7); // every bit
    EXPECT_EQ(noise.Pass(got.data(), got.size()), 4u);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{0xFF, 0x00, 0xA5, 0xFE}));

    // 10^-2 per bit over a million bits: 10,000 flips expected, standard deviation about 100.
    const std::vector<std::uint8_t> zeros(125'000, 0);
    auto line = zeros;
    noise.Reset(1e-2, 0, 20261213);
    noise.Pass(line.data(), line.size());
    const std::size_t flips = FlippedBits(zeros, line);
    EXPECT_GT(flips, 9'500u);
    EXPECT_LT(flips, 10'500u);
}

TEST(WireNoise, BurstsReplaceRunsOfBytesAndASeedReplaysThem)
{
    const std::vector<std::uint8_t> zeros(20'000, 0);
    WireNoise a, b;
    auto x = zeros, y = zeros;
    a.Reset(1e-3, 1e-2, 99);
    b.Reset(1e-3, 1e-2, 99);
    a.Pass(x.data(), 7'000), a.Pass(x.data() + 7'000, 13'000); // in pieces or whole: the same
    b.Pass(y.data(), y.size());
    EXPECT_EQ(x, y);
    // Bursts: about one every 108 bytes, 8.5 bytes long on average: far more changed bytes than
    // the bit errors alone (about 160) make.
    const auto changed =
        static_cast<std::size_t>(std::count_if(x.begin(), x.end(), [](auto v) { return v != 0; }));
    EXPECT_GT(changed, 1'000u);
    EXPECT_LT(changed, 2'500u);
}

} // namespace
} // namespace updater::sim
