/*
 * Draws the demonstration device pictures and window icon in memory and writes them out as file
 * bytes. One Raster template serves both: Canvas holds RGB pixels for the pictures and IconRaster
 * holds palette indexes for the icon. Every filled shape goes through Shape, which fills by an
 * inside predicate and outlines by testing neighbours. Pictures start from NewPicture, are built
 * with Body, Connectors and Antenna, and go through ToBmp. DrawIcon's raster goes through ToPng,
 * which computes its own CRC and Adler checksums and stored zlib blocks. MakePicture and MakeIcon
 * return an empty vector for an id or size they do not draw.
 */
#include "tools/DemoPictures.h"

#include "tools/ProductData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace updater::demo
{

namespace
{

// ---- A tiny raster: filled shapes with a one-pixel edge, lines and text. ----

struct Rgb
{
    std::uint8_t r, g, b;
};

// Scales in int and rounds down before narrowing back to a byte. Body's edge uses 3/5, so a
// channel of 164 becomes 492 / 5 = 98.
constexpr Rgb Shade(Rgb c, int num, int den)
{
    return {static_cast<std::uint8_t>(c.r * num / den), static_cast<std::uint8_t>(c.g * num / den),
            static_cast<std::uint8_t>(c.b * num / den)};
}

// 5 x 7 glyphs, one row per byte, the leftmost pixel in bit 4.
struct Glyph
{
    char c;
    // Row 0 is the top of the glyph; Text tests columns 0 to 4 with the masks 0x10 down to 0x01.
    std::array<std::uint8_t, 7> rows;
};

// Holds space, '-', '+', '.', '/', the digits and the capital letters, 41 in all. Any other
// character, lower case included, makes FindGlyph throw, so labels and captions must be in
// capitals.
constexpr std::array<Glyph, 41> kFont{{
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x0A, 0x0A, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
}};

const Glyph& FindGlyph(char c)
{
    for (const auto& g : kFont)
        if (g.c == c) return g;
    // Only this file's own captions are drawn: a missing glyph is a fault of the generator.
    throw std::logic_error(std::string("no glyph for character '") + c + "'");
}

// Pixel (x, y) is kept at y * width + x in row-major order. Set drops writes outside the raster,
// so the drawing routines below may run past the edges; At has no such check.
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
    // Needs 0 <= x < Width() and 0 <= y < Height(); ToBmp and ToPng read only within those bounds.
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
        // The predicate is asked about up to five points per pixel, some one step outside the
        // bounding box, so it must answer for any coordinates. The edge is decided by the
        // predicate alone: a pixel on the box's side is edge only because inside is false just
        // beyond it.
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

    // With r = 0 the clamp returns the point itself, so the corner test reads 0 <= 0 and the whole
    // rectangle is filled, with a one-pixel edge.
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
            // Pulls the point to the nearest point of the rectangle shrunk by r on each side.
            // std::clamp needs its lower bound not above its upper one, so w and h must each be at
            // least 2r + 1.
            const int cx = std::clamp(px, x + r, x1 - r), cy = std::clamp(py, y + r, y1 - r);
            const int dx = px - cx, dy = py - cy;
            // r * r + r stands for a radius of about r + 0.5, since (r + 0.5)² = r² + r + 0.25.
            // With r = 4 the limit is 20, so a corner offset of (4, 2) is kept and (4, 3) is cut.
            return dx * dx + dy * dy <= r * r + r;
        };
        Shape(x, y, x1, y1, inside, fill, edge);
    }

    void Disc(int cx, int cy, int r, Pixel fill, Pixel edge)
    {
        // This uses the same half-pixel allowance: for r = 2 the limit is 6, so (2, 1) at 5 is in
        // and (2, 2) at 8 is out. Points one step past the box are out, because (r + 1)² exceeds
        // r² + r.
        auto inside = [=](int px, int py)
        { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r + r; };
        Shape(cx - r, cy - r, cx + r, cy + r, inside, fill, edge);
    }

    // A line of square dots of the given thickness.
    void Line(int x0, int y0, int x1, int y1, Pixel p, int thickness = 1)
    {
        // Bresenham's method for any direction: dx stays positive and dy negative, so err = dx +
        // dy tracks both axes, and a step moves x, y or both. From (0, 0) to (3, 1), with dx 3, dy
        // -1 and err 2, it visits (0, 0), (1, 0), (2, 1) and (3, 1), ending on the exact end
        // point.
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;)
        {
            // The offset is thickness / 2, rounded down: thickness 3 covers x - 1 to x + 1, while
            // thickness 2 covers x - 1 to x, so even widths lean up and left.
            FillRect(x0 - thickness / 2, y0 - thickness / 2, thickness, thickness, p);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }

    static int TextWidth(std::string_view s, int scale)
    {
        // Each glyph takes 5 columns plus a blank one, times scale, less the blank after the last:
        // "RX" at scale 2 is 2 * 6 * 2 - 2 = 22 pixels.
        return s.empty() ? 0 : static_cast<int>(s.size()) * 6 * scale - scale;
    }

    void Text(int x, int y, std::string_view s, Pixel p, int scale = 1)
    {
        for (char c : s)
        {
            // Throws for a character missing from kFont after the characters before it have been
            // drawn.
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
        // Halving rounds down: "SAT" at scale 2 is 34 pixels wide, so it starts at cx - 17 and
        // ends at cx + 16.
        Text(cx - TextWidth(s, scale) / 2, y, s, p, scale);
    }

private:
    int width_, height_;
    std::vector<Pixel> pixels_;
};

using Canvas = Raster<Rgb>;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> ToBmp(const Canvas& c)
{
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 pixel bytes, rounded up to
    // 16.
    const int rowBytes = (c.Width() * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * c.Height());
    std::vector<std::uint8_t> out;
    // The headers written below come to 14 + 40 = 54 bytes, so kBmpHeaderBytes must equal 54 for
    // the size and pixel-offset fields to be right.
    out.reserve(product_data::kBmpHeaderBytes + pixelBytes);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(product_data::kBmpHeaderBytes) + pixelBytes);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, static_cast<std::uint32_t>(product_data::kBmpHeaderBytes));
    // BITMAPINFOHEADER: a positive height means the rows are stored bottom-up.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(c.Width()));
    Put32(out, static_cast<std::uint32_t>(c.Height()));
    Put16(out, 1);  // planes
    Put16(out, 24); // bits per pixel
    Put32(out, 0);  // BI_RGB: uncompressed
    Put32(out, pixelBytes);
    Put32(out, 2835); // 72 dpi, in pixels per metre
    Put32(out, 2835);
    Put32(out, 0); // colours used
    Put32(out, 0); // colours important
    // Rows are written from the bottom of the canvas up, to match the positive height, and each
    // pixel goes out as blue, green, red.
    for (int y = c.Height() - 1; y >= 0; --y)
    {
        for (int x = 0; x < c.Width(); ++x)
        {
            const Rgb p = c.At(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (int pad = c.Width() * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

// ---- The device pictures. ----

constexpr Rgb kBackground{244, 246, 249};
constexpr Rgb kShadow{214, 219, 226};
constexpr Rgb kCaptionBand{255, 255, 255};
constexpr Rgb kCaptionRule{200, 206, 214};
constexpr Rgb kInk{40, 44, 52};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGold{214, 170, 60};
constexpr Rgb kHousing{44, 46, 52};
constexpr Rgb kBlack{16, 16, 20};

constexpr Rgb kReceiverBlue{52, 101, 164};

// Rows 0 to 99 are left for the device and row 100 is a rule. The band runs from row 101 down,
// with the caption's top at row 107. With a height of 101 or less the band's FillRect draws
// nothing.
Canvas NewPicture(std::string_view caption)
{
    Canvas c(product_data::kPictureWidth, product_data::kPictureHeight, kBackground);
    c.FillRect(0, 100, c.Width(), 1, kCaptionRule);
    c.FillRect(0, 101, c.Width(), c.Height() - 101, kCaptionBand);
    c.CentredText(c.Width() / 2, 107, caption, kInk);
    return c;
}

void Body(Canvas& c, int x, int y, int w, int h, int r, Rgb colour, bool shadow = true)
{
    // The shadow is drawn first, three pixels down and to the right, so the body hides all but its
    // lower and right rims. Its edge is kShadow too, so it shows no outline.
    if (shadow) c.RoundBox(x + 3, y + 3, w, h, r, kShadow, kShadow);
    c.RoundBox(x, y, w, h, r, colour, Shade(colour, 3, 5));
}

// A row of servo connectors, each a housing with three pins, centred on column cx.
void Connectors(Canvas& c, int cx, int top, int count, int pitch, int height)
{
    // count * pitch / 2 is half the row: six connectors at pitch 12 run from cx - 36 to cx + 36.
    // Each housing is inset one pixel per side, leaving a two-pixel gap between neighbours.
    const int x0 = cx - count * pitch / 2;
    for (int i = 0; i < count; ++i)
    {
        const int hx = x0 + i * pitch;
        c.Box(hx + 1, top, pitch - 2, height, kHousing, kBlack);
        for (int pin = 0; pin < 3; ++pin)
            c.FillRect(hx + pitch / 2 - 1, top + 3 + pin * (height - 7) / 2, 2, 2, kGold);
    }
}

void Antenna(Canvas& c, int x0, int y0, int x1, int y1)
{
    c.Line(x0, y0, x1, y1, kInk, 2);
    c.Disc(x1, y1, 2, kInk, kInk);
}

Canvas Receiver(int channels, std::string_view label, Rgb colour, std::string_view caption)
{
    Canvas c = NewPicture(caption);
    Antenna(c, 30, 80, 8, 94);
    Body(c, 28, 44, 104, 46, 6, colour);
    // The pitch is at most 12 and at most 96 / channels rounded down, so the row is no wider than
    // 96 pixels: 10 channels get pitch 9 and a 90-pixel row.
    Connectors(c, 80, 26, channels, std::min(12, 96 / channels), 18);
    c.CentredText(80, 57, label, kWhite, 3);
    return c;
}

Canvas IdlePicture()
{
    Canvas c = NewPicture("DEVICE ON INTERFACE");
    c.Line(2, 80, 18, 80, kInk, 3); // the cable to the computer
    Body(c, 18, 62, 124, 30, 5, {150, 156, 166});
    c.CentredText(76, 74, "INTERFACE", kWhite);
    c.Disc(130, 70, 3, {70, 200, 100}, {30, 120, 50});
    // Drawn without a shadow, which would fall on the interface's top rows 62 to 64.
    Body(c, 46, 40, 68, 22, 4, kReceiverBlue, false);
    // The housings, rows 27 to 40, are drawn after the receiver body and cover its top row 40.
    Connectors(c, 80, 27, 6, 10, 14);
    c.CentredText(80, 45, "RX", kWhite, 2);
    return c;
}

Canvas SatelliteReceiver()
{
    Canvas c = NewPicture("SATELLITE RECEIVER");
    // Both antennas start inside the body, at (64, 50) and (96, 50), and are drawn before it, so
    // their inner ends are hidden.
    Antenna(c, 64, 50, 24, 14);
    Antenna(c, 96, 50, 136, 14);
    c.Line(80, 82, 80, 90, kInk, 2);
    c.Box(74, 90, 12, 8, kHousing, kBlack);
    Body(c, 58, 46, 44, 36, 6, {60, 64, 72});
    c.CentredText(80, 57, "SAT", kWhite, 2);
    return c;
}

// A transmitter module; an empty letter draws the module without a type.
Canvas Module(std::string_view letter, Rgb colour, std::string_view caption)
{
    Canvas c = NewPicture(caption);
    c.RoundBox(75, 4, 10, 24, 4, {60, 64, 72}, kBlack); // the antenna stub
    Body(c, 50, 20, 60, 76, 6, colour);
    if (letter.empty())
        c.CentredText(80, 47, "TX", kWhite, 3);
    else
    {
        c.CentredText(80, 26, "TX", kWhite);
        c.CentredText(80, 42, letter, kWhite, 5);
    }
    for (int i = 0; i < 3; ++i) c.FillRect(70 + i * 8, 86, 4, 4, kGold);
    return c;
}

Canvas Transmitter(std::string_view letter, std::string_view caption)
{
    Canvas c = NewPicture(caption);
    // The antenna starts at (124, 36) inside the body, and the handle spans rows 22 to 35. Both
    // are drawn before the body, which starts at row 30 and covers their lower parts.
    c.Line(124, 36, 146, 8, kInk, 3);
    c.Disc(146, 8, 3, kInk, kInk);
    c.RoundBox(56, 22, 48, 14, 4, {60, 64, 72}, kBlack); // the handle
    Body(c, 12, 30, 136, 66, 16, {78, 82, 92});
    for (int cx : {40, 120})
    {
        c.Disc(cx, 66, 17, {112, 116, 126}, {50, 52, 58});
        c.Line(cx, 66, cx + 3, 56, kBlack, 3);
        c.Disc(cx + 3, 56, 4, {30, 32, 36}, kBlack);
    }
    c.Box(64, 40, 32, 24, {190, 220, 200}, {40, 60, 50});
    c.CentredText(80, 45, letter, {30, 50, 40}, 2);
    return c;
}

Canvas Expander(std::string_view label, int ports, Rgb colour, std::string_view caption)
{
    Canvas c = NewPicture(caption);
    c.Line(2, 72, 20, 72, kInk, 3); // the input cable
    Body(c, 20, 46, 120, 44, 6, colour);
    Connectors(c, 80, 28, ports, 12, 18);
    c.CentredText(80, 58, label, kWhite, 3);
    return c;
}

// An empty letter gives the plain TX drawing and the caption "TX MODULE".
struct ModuleLook
{
    int id;
    const char* letter;
    Rgb colour;
};

constexpr std::array<ModuleLook, 10> kModules{{
    {201, "K", {52, 101, 164}},
    {202, "L", {56, 142, 60}},
    {203, "M", {196, 84, 40}},
    {204, "N", {123, 75, 160}},
    {205, "P", {0, 128, 128}},
    {206, "Q", {170, 50, 80}},
    {207, "R", {110, 110, 40}},
    {208, "S", {40, 60, 110}},
    {211, "", {110, 116, 126}},
    {212, "V", {150, 100, 30}},
}};

// ---- The window icon: 16 colours, index 0 transparent. ----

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
// These are indexes into kIconPalette; ToPng's tRNS chunk makes index 0 transparent.
constexpr std::uint8_t kClear = 0, kOutline = 1, kSilver = 8, kGrey = 9, kLime = 11, kYellow = 12;

using IconRaster = Raster<std::uint8_t>;

// The chip body, its pins and an arrow pointing into it, laid out on a grid of the icon's size.
IconRaster DrawIcon(int size)
{
    // There are two fixed layouts: size 32 gets the big one and any other size the 16-pixel one,
    // so MakeIcon accepts only 16 and 32.
    IconRaster icon(size, size, kClear);
    const bool big = size == 32;
    // Chip: body square with pins on both sides.
    const int bx0 = big ? 8 : 4, bx1 = big ? 23 : 11, by0 = big ? 15 : 8,
              by1 = size - 1 - (big ? 1 : 0);
    const int pinLength = big ? 4 : 2, pinHeight = big ? 2 : 1;
    // At size 32 the body spans y 15 to 30 and the pins sit at y 18, 22 and 26. At size 16 it
    // spans y 8 to 15 and the pins sit at y 9, 11 and 13. The loop stops once a pin would reach
    // the bottom edge.
    for (int py = by0 + (big ? 3 : 1); py + pinHeight - 1 < by1; py += big ? 4 : 2)
    {
        icon.FillRect(bx0 - pinLength, py, pinLength, pinHeight, kSilver);
        icon.FillRect(bx1 + 1, py, pinLength, pinHeight, kSilver);
    }
    icon.Box(bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1, kGrey, kOutline);
    if (big) icon.FillRect(bx0 + 2, by1 - 3, 2, 2, kYellow); // pin-one mark
    // Arrow: a shaft and a head whose tip touches the chip.
    const double mid = (size - 1) / 2.0;
    // For size 32, mid is 15.5, so the shaft (rows 0 to 6) covers x 14 to 17. The head narrows
    // from x 8–23 at row 7 to x 15–16 at the tip, row 14, just above the chip's top row.
    const int shaftHalf = 2, headTop = big ? 7 : 3, tip = by0 - 1;
    auto inside = [=](int x, int y)
    {
        if (y < 0 || y > tip) return false;
        if (y < headTop) return std::abs(x - mid) <= shaftHalf;
        return std::abs(x - mid) <= (tip - y) + 0.5;
    };
    // The box ends at the tip row and inside is false below it, so the tip row takes the outline
    // colour.
    icon.Shape(0, 0, size - 1, tip, inside, kLime, kOutline);
    return icon;
}

// Computes the CRC-32 that PNG chunks carry, one bit at a time without a table. Complementing on
// entry and exit lets a previous result be passed as crc to continue over more bytes.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero otherwise, so the
        // constant is XORed in only then, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Computes the zlib trailer of the uncompressed data: a is 1 plus the byte sum and b is the
// running sum of a, both modulo 65521. Empty data gives 1.
std::uint32_t Adler32(const std::vector<std::uint8_t>& data)
{
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutChunk(std::vector<std::uint8_t>& png, const char (&type)[5],
              const std::vector<std::uint8_t>& data)
{
    // The length counts the data only, while the CRC covers the type and the data but not the
    // length. That is why typeAt is taken after the length is written.
    Put32BigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32BigEndian(png, Crc32(png.data() + typeAt, 4 + data.size()));
}

// A zlib stream of deflate 'stored' blocks: no compression, which the icons do not need.
std::vector<std::uint8_t> ZlibStored(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t at = 0;
    // A do-while, so empty data still yields one final stored block of length 0, as a deflate
    // stream needs a final block. Blocks hold at most 65535 bytes: 70000 bytes become 65535 and
    // 4465.
    do
    {
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        const bool last = at + n == data.size();
        // The stream is byte-aligned here, so a whole byte carries the block header: bit 0 marks
        // the final block, and zero type bits mean stored.
        out.push_back(last ? 1 : 0);
        Put16(out, static_cast<std::uint16_t>(n));
        // The cast cuts the one's complement of n to 16 bits, as NLEN.
        Put16(out, static_cast<std::uint16_t>(~n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    Put32BigEndian(out, Adler32(data));
    return out;
}

std::vector<std::uint8_t> ToPng(const IconRaster& icon)
{
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32BigEndian(header, static_cast<std::uint32_t>(icon.Width()));
    Put32BigEndian(header, static_cast<std::uint32_t>(icon.Height()));
    header.insert(header.end(),
                  {4, 3, 0, 0, 0}); // 4 bits, palette, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    std::vector<std::uint8_t> palette;
    for (const Rgb& c : kIconPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
    PutChunk(png, "PLTE", palette);
    PutChunk(png, "tRNS", {0}); // index 0 fully transparent, the others opaque
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < icon.Height(); ++y)
    {
        // Each row starts with its filter byte, followed by two pixels per byte with the left one
        // in the high nibble. A 32-pixel row takes 1 + 16 = 17 bytes, 544 for the whole icon.
        rows.push_back(0); // filter: none
        for (int x = 0; x < icon.Width(); x += 2)
        {
            // An odd width pads the last low nibble with 0. Pixel values must be below 16 to fit a
            // nibble.
            const std::uint8_t right = x + 1 < icon.Width() ? icon.At(x + 1, y) : 0;
            rows.push_back(static_cast<std::uint8_t>(icon.At(x, y) << 4 | right));
        }
    }
    PutChunk(png, "IDAT", ZlibStored(rows));
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace

// The switch handles devices with their own drawing; module ids fall through to the kModules
// search, and any other id gives an empty vector.
std::vector<std::uint8_t> MakePicture(int id)
{
    switch (id)
    {
    case 100:
        return ToBmp(IdlePicture());
    case 101:
        return ToBmp(Receiver(6, "6 CH", kReceiverBlue, "6 CHANNEL RECEIVER"));
    case 102:
        return ToBmp(Receiver(8, "8 CH", {56, 142, 60}, "8 CHANNEL RECEIVER"));
    case 103:
        return ToBmp(Receiver(10, "10 CH", {196, 84, 40}, "10 CHANNEL RECEIVER"));
    case 104:
        return ToBmp(Receiver(3, "KC", {123, 75, 160}, "3 CHANNEL KC RECEIVER"));
    case 105:
        return ToBmp(SatelliteReceiver());
    case 209:
        return ToBmp(Transmitter("T", "TYPE T TRANSMITTER"));
    case 210:
        return ToBmp(Transmitter("U", "TYPE U TRANSMITTER"));
    case 300:
        return ToBmp(Expander("EA", 4, {44, 110, 110}, "EA EXPANDER"));
    case 400:
        return ToBmp(Expander("EA-N", 8, {150, 70, 110}, "EA-N EXPANDER"));
    default:
        break;
    }
    for (const auto& m : kModules)
        if (m.id == id)
        {
            // *m.letter tests for an empty letter: "K" gives "TX MODULE TYPE K" and "" gives "TX
            // MODULE".
            const std::string caption =
                *m.letter ? std::string("TX MODULE TYPE ") + m.letter : "TX MODULE";
            return ToBmp(Module(m.letter, m.colour, caption));
        }
    return {};
}

std::vector<std::uint8_t> MakeIcon(int size)
{
    if (size != 16 && size != 32) return {};
    return ToPng(DrawIcon(size));
}

} // namespace updater::demo
