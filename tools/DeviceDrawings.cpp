// The demonstration device pictures: each device drawn from simple shapes on a 160 x 120 canvas,
// with its caption below, and written as a .bmp file.
#include "tools/DemoPictures.h"

#include "tools/ImageWriters.h"
#include "tools/ProductData.h"
#include "tools/Raster.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace updater::demo
{

namespace
{

// Integer scaling of each channel, rounding down: with 3/5, as Body uses for the outline, a
// channel of 142 becomes 426 / 5 = 85.
constexpr Rgb Shade(Rgb c, int num, int den)
{
    return {static_cast<std::uint8_t>(c.r * num / den), static_cast<std::uint8_t>(c.g * num / den),
            static_cast<std::uint8_t>(c.b * num / den)};
}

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

// The device is drawn above row 100 and row 100 is a rule. The white caption band runs from row
// 101 down, with the caption text centred from row 107.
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
    // The shadow is offset by 3 and drawn first, so only its lower and right rims show past the
    // body. Its fill and edge are both kShadow, so it has no outline.
    if (shadow) c.RoundBox(x + 3, y + 3, w, h, r, kShadow, kShadow);
    c.RoundBox(x, y, w, h, r, colour, Shade(colour, 3, 5));
}

// A row of servo connectors, each a housing with three pins, centred on column cx.
void Connectors(Canvas& c, int cx, int top, int count, int pitch, int height)
{
    // Half the row is count * pitch / 2: eight connectors at pitch 12 span cx - 48 to cx + 48,
    // each housing inset one pixel per side.
    const int x0 = cx - count * pitch / 2;
    for (int i = 0; i < count; ++i)
    {
        const int hx = x0 + i * pitch;
        c.Box(hx + 1, top, pitch - 2, height, kHousing, kBlack);
        // Dividing after the multiplication, height 14 puts the pins at top + 3, + 6 and + 10.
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
    // The pitch is 96 / channels capped at 12, which keeps the row within 96 pixels: 3 channels
    // get 12 and 10 channels get 9.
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
    // There is no shadow here, because it would land on the interface body's top rows, 62 to 64.
    Body(c, 46, 40, 68, 22, 4, kReceiverBlue, false);
    Connectors(c, 80, 27, 6, 10, 14);
    c.CentredText(80, 45, "RX", kWhite, 2);
    return c;
}

Canvas SatelliteReceiver()
{
    Canvas c = NewPicture("SATELLITE RECEIVER");
    // The antennas are drawn before the body and start inside it, so the body hides their inner
    // ends.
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
    c.RoundBox(75, 4, 10, 24, 4, {60, 64, 72}, kBlack); // the short antenna on its top
    Body(c, 50, 20, 60, 76, 6, colour);
    // An empty letter gets a single large TX. Otherwise a small TX sits above the letter, drawn at
    // scale 5 and so 35 pixels tall.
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
    // The body, drawn after the antenna and the handle, covers the antenna's start at (124, 36)
    // and the handle's rows from 30 down.
    c.Line(124, 36, 146, 8, kInk, 3);
    c.Disc(146, 8, 3, kInk, kInk);
    c.RoundBox(56, 22, 48, 14, 4, {60, 64, 72}, kBlack); // the handle
    Body(c, 12, 30, 136, 66, 16, {78, 82, 92});
    for (int cx : {40, 120})
    {
        // Each gimbal is a radius-17 disc, a stick from its centre to 3 right and 10 up, and a
        // radius-4 knob at the stick's end.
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

// letter may be empty; MakePicture then gives the caption "TX MODULE" and Module draws TX alone.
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

} // namespace

std::vector<std::uint8_t> MakePicture(int id)
{
    // Devices with their own drawing are handled here; module ids fall through to kModules, and an
    // id in neither gives an empty vector.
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
            // The test is whether the letter's first character is the terminator: "S" gives "TX
            // MODULE TYPE S" and "" gives "TX MODULE".
            const std::string caption =
                *m.letter ? std::string("TX MODULE TYPE ") + m.letter : "TX MODULE";
            return ToBmp(Module(m.letter, m.colour, caption));
        }
    return {};
}

} // namespace updater::demo
