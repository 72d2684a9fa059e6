// The demonstration window icon: a chip with an arrow into it, drawn at 16 and 32 pixels in 16
// colours and written as a .png file.
#include "tools/DemoPictures.h"

#include "tools/ImageWriters.h"
#include "tools/Raster.h"

#include <cmath>

namespace updater::demo
{

namespace
{

constexpr std::uint8_t kClear = 0, kOutline = 1, kSilver = 8, kGrey = 9, kLime = 11, kYellow = 12;

// The chip body, its pins and an arrow pointing into it, laid out on a grid of the icon's size.
IconRaster DrawIcon(int size)
{
    IconRaster icon(size, size, kClear);
    const bool big = size == 32;
    // Chip: body square with pins on both sides.
    const int bx0 = big ? 8 : 4, bx1 = big ? 23 : 11, by0 = big ? 15 : 8,
              by1 = size - 1 - (big ? 1 : 0);
    const int pinLength = big ? 4 : 2, pinHeight = big ? 2 : 1;
    for (int py = by0 + (big ? 3 : 1); py + pinHeight - 1 < by1; py += big ? 4 : 2)
    {
        icon.FillRect(bx0 - pinLength, py, pinLength, pinHeight, kSilver);
        icon.FillRect(bx1 + 1, py, pinLength, pinHeight, kSilver);
    }
    icon.Box(bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1, kGrey, kOutline);
    if (big) icon.FillRect(bx0 + 2, by1 - 3, 2, 2, kYellow); // pin-one mark
    // Arrow: a shaft and a head whose tip touches the chip.
    const double mid = (size - 1) / 2.0;
    const int shaftHalf = 2, headTop = big ? 7 : 3, tip = by0 - 1;
    auto inside = [=](int x, int y)
    {
        if (y < 0 || y > tip) return false;
        if (y < headTop) return std::abs(x - mid) <= shaftHalf;
        return std::abs(x - mid) <= (tip - y) + 0.5;
    };
    icon.Shape(0, 0, size - 1, tip, inside, kLime, kOutline);
    return icon;
}

} // namespace

std::vector<std::uint8_t> MakeIcon(int size)
{
    if (size != 16 && size != 32) return {};
    return ToPng(DrawIcon(size));
}

} // namespace updater::demo
