/*
 * Writes a version byte as major.minor text for the user.
 */
#include "devices/DeviceCoding.h"

namespace updater
{

std::string FormatVersion(int v)
{
    // 0x23 (35) gives "2.3"; below 16 or above 0x99 gives "?.?".
    if (v < 16 || v > 153) return "?.?";
    return std::to_string(v / 16) + "." + std::to_string(v % 16);
}

} // namespace updater
