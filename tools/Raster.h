// A tiny raster for the demonstration pictures and icon: filled shapes with a one-pixel edge,
// lines and text in the built-in font.
#pragma once

#include "tools/RasterFont.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace updater::demo
{

struct Rgb
{
    std::uint8_t r, g, b;
};

template <class Pixel> class Raster
{
public:
    Raster(int width, int height, Pixel background)
        : width_(width), height_(height),
          pixels_(static_cast<std::size_t>(width * height), background)
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }

    void Set(int x, int y, Pixel p)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[static_cast<std::size_t>(y * width_ + x)] = p;
    }

    // Fills the pixels of [x0, x1] x [y0, y1] for which inside(x, y) holds; those with a
    // neighbour outside the shape get the edge colour.
    template <class Inside>
    void Shape(int x0, int y0, int x1, int y1, Inside inside, Pixel fill, Pixel edge)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                if (!inside(x, y)) continue;
                const bool border = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                    !inside(x, y + 1);
                Set(x, y, border ? edge : fill);
            }
    }

    void FillRect(int x, int y, int w, int h, Pixel p)
    {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) Set(xx, yy, p);
    }

    void Box(int x, int y, int w, int h, Pixel fill, Pixel edge)
    {
        RoundBox(x, y, w, h, 0, fill, edge);
    }

    void RoundBox(int x, int y, int w, int h, int r, Pixel fill, Pixel edge)
    {
        const int x1 = x + w - 1, y1 = y + h - 1;
        auto inside = [=](int px, int py)
        {
            if (px < x || px > x1 || py < y || py > y1) return false;
            const int cx = std::clamp(px, x + r, x1 - r), cy = std::clamp(py, y + r, y1 - r);
            const int dx = px - cx, dy = py - cy;
            return dx * dx + dy * dy <= r * r + r;
        };
        Shape(x, y, x1, y1, inside, fill, edge);
    }

    void Disc(int cx, int cy, int r, Pixel fill, Pixel edge)
    {
        auto inside = [=](int px, int py)
        { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r + r; };
        Shape(cx - r, cy - r, cx + r, cy + r, inside, fill, edge);
    }

    // A line of square dots of the given thickness.
    void Line(int x0, int y0, int x1, int y1, Pixel p, int thickness = 1)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;)
        {
            FillRect(x0 - thickness / 2, y0 - thickness / 2, thickness, thickness, p);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }

    static int TextWidth(std::string_view s, int scale)
    {
        return s.empty() ? 0 : static_cast<int>(s.size()) * 6 * scale - scale;
    }

    void Text(int x, int y, std::string_view s, Pixel p, int scale = 1)
    {
        for (char c : s)
        {
            const Glyph& g = FindGlyph(c);
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g.rows[row] & (0x10 >> col))
                        FillRect(x + col * scale, y + row * scale, scale, scale, p);
            x += 6 * scale;
        }
    }

    // Text centred on column cx, its top at row y.
    void CentredText(int cx, int y, std::string_view s, Pixel p, int scale = 1)
    {
        Text(cx - TextWidth(s, scale) / 2, y, s, p, scale);
    }

private:
    int width_, height_;
    std::vector<Pixel> pixels_;
};

// The device pictures: 24-bit colour.
using Canvas = Raster<Rgb>;

// The window icon: indices into kIconPalette, 4 bits a pixel.
using IconRaster = Raster<std::uint8_t>;

// The icon's 16 colours; index 0 is transparent.
constexpr std::array<Rgb, 16> kIconPalette{{
    {255, 255, 255}, // transparent
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

} // namespace updater::demo
