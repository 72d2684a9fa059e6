/*
 * Corrupts bytes in place as a noisy line would: Reset seeds the generator and draws the first
 * gaps, and each Pass counts down a byte gap to the next burst and a bit gap to the next flip.
 * Both gaps carry across calls, so one seed gives one schedule.
 */
#include "sim/WireNoise.h"

#include <limits>

namespace updater::sim
{

void WireNoise::Reset(double bitErrorRate, double burstRate, std::uint64_t seed)
{
    bitErrorRate_ = bitErrorRate;
    burstRate_ = burstRate;
    random_.seed(seed);
    burstLeft_ = 0;
    bitsToFlip_ = NextGap(bitErrorRate_);
    bytesToBurst_ = NextGap(burstRate_);
}

std::uint64_t WireNoise::NextGap(double p)
{
    if (p <= 0) return std::numeric_limits<std::uint64_t>::max();
    if (p >= 1) return 0;
    return std::geometric_distribution<std::uint64_t>(p)(random_);
}

std::size_t WireNoise::Pass(std::uint8_t* bytes, std::size_t n)
{
    if (!Active()) return 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::uint8_t sent = bytes[i];
        if (burstLeft_ == 0 && burstRate_ > 0)
        {
            if (bytesToBurst_ == 0)
            {
                // Draws a burst of 1 to kMaxBurst bytes, and this byte is the first of them.
                burstLeft_ = 1 + static_cast<unsigned>(random_() % kMaxBurst);
                bytesToBurst_ = NextGap(burstRate_);
            }
            else
                --bytesToBurst_;
        }
        if (burstLeft_ > 0)
        {
            bytes[i] = static_cast<std::uint8_t>(random_());
            --burstLeft_;
        }
        // Eight bits a byte: skip whole bytes until the next flip lands in this one.
        for (unsigned bit = 0; bit < 8 && bitErrorRate_ > 0;)
        {
            if (bitsToFlip_ >= 8u - bit)
            {
                bitsToFlip_ -= 8u - bit;
                break;
            }
            // Example: gap 3 at bit 0 flips bit 3, and counting resumes at bit 4. A gap of 5 with
            // 4 bits left subtracts 4 above and carries 1 into the next byte.
            bit += static_cast<unsigned>(bitsToFlip_);
            bytes[i] ^= static_cast<std::uint8_t>(1u << bit);
            ++bit;
            bitsToFlip_ = NextGap(bitErrorRate_);
        }
        changed += bytes[i] != sent;
    }
    return changed;
}

} // namespace updater::sim
