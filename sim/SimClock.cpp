/*
 * Moves the virtual clock forward only, sleeping the same span for real when asked.
 */
#include "sim/SimClock.h"

#include <chrono>
#include <thread>

namespace updater::sim
{

void SimClock::AdvanceTo(std::uint64_t t)
{
    if (t <= nowUs_) return;
    if (timing.sleepReal) std::this_thread::sleep_for(std::chrono::microseconds(t - nowUs_));
    nowUs_ = t;
}

} // namespace updater::sim
