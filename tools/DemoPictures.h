// The demonstration pictures and window icon that make-demo-data writes: drawn from simple
// shapes and a built-in 5 x 7 font, so the same bytes come out on any machine.
#pragma once

#include <cstdint>
#include <vector>

namespace updater::demo
{

// The device picture with this id as a complete 160 x 120, 24-bit, bottom-up .bmp file; empty
// for an id the program does not carry.
std::vector<std::uint8_t> MakePicture(int id);

// The window icon (a chip with an arrow into it) as a 16-colour palette .png file of this size
// (16 or 32); empty for any other size.
std::vector<std::uint8_t> MakeIcon(int size);

} // namespace updater::demo
