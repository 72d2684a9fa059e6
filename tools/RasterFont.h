// The built-in 5 x 7 font the demonstration pictures are captioned in, so that the same pixels
// come out on any machine.
#pragma once

#include <array>
#include <cstdint>

namespace updater::demo
{

// 5 x 7 glyphs, one row per byte, the leftmost pixel in bit 4.
struct Glyph
{
    char c;
    std::array<std::uint8_t, 7> rows;
};

// The glyph of `c`; throws std::logic_error for a character the font does not have.
const Glyph& FindGlyph(char c);

} // namespace updater::demo
