// The image files make-demo-data writes: device pictures as .bmp files and the window icon as
// .png files, byte for byte the same on any machine.
#pragma once

#include "tools/Raster.h"

#include <cstdint>
#include <vector>

namespace updater::demo
{

// A complete 24-bit, uncompressed, bottom-up .bmp file of `c`.
std::vector<std::uint8_t> ToBmp(const Canvas& c);

// A complete .png file of `icon` in the 16 colours of kIconPalette, 4 bits a pixel, index 0
// transparent, uncompressed.
std::vector<std::uint8_t> ToPng(const IconRaster& icon);

} // namespace updater::demo
