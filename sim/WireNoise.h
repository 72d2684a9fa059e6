// Noise on the serial line between the box and the device: every bit of every byte, in both
// directions, flips on its own with a given probability, and bursts replace a run of bytes with
// random values. Unlike the one-fault-per-exchange kinds, any number of errors can land in one
// frame, so two errors can cancel out in an XOR checksum: the case a confirming read exists for.
// Drawn from a seed of its own, so a schedule replays exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace updater::sim
{

class WireNoise
{
public:
    // bitErrorRate: each bit flips with this probability; burstRate: each byte starts a burst
    // of 1 to kMaxBurst random bytes with this probability. Both 0: the line is clean.
    void Reset(double bitErrorRate, double burstRate, std::uint64_t seed);
    bool Active() const { return bitErrorRate_ > 0 || burstRate_ > 0; }

    // The bytes as they arrive at the other end. Returns how many bytes changed.
    std::size_t Pass(std::uint8_t* bytes, std::size_t n);

    static constexpr unsigned kMaxBurst = 16;

private:
    std::uint64_t NextGap(double p); // bits (or bytes) before the next event, geometric

    double bitErrorRate_ = 0, burstRate_ = 0;
    std::mt19937_64 random_;
    std::uint64_t bitsToFlip_ = 0;   // clean bits before the next flip
    std::uint64_t bytesToBurst_ = 0; // clean bytes before the next burst starts
    unsigned burstLeft_ = 0;         // bytes of the current burst still to replace
};

} // namespace updater::sim
