// Writing the demonstration images: .bmp files of the device pictures, and .png files of the
// window icon with their CRC-32 and Adler-32 checksums and uncompressed zlib stream.
#include "tools/ImageWriters.h"

#include "tools/ProductData.h"

#include <algorithm>
#include <cstddef>

namespace updater::demo
{

namespace
{

// Writes the low byte first (0x0102 becomes 02 01), the order that BMP header fields and the
// stored-block lengths in ZlibStored need.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Writes the most significant byte first, the order PNG chunk lengths, CRCs, IHDR sizes and the
// Adler-32 trailer use.
void Put32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Works one bit at a time with no table; inverting on entry and exit lets a previous result be
// passed back in as crc to continue over more bytes.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the constant
        // is XORed in only for a set bit, with no branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& data)
{
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data)
    {
        // Reducing both sums at every byte keeps them below 65521, so neither overflows 32 bits;
        // empty data gives 1.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutChunk(std::vector<std::uint8_t>& png, const char (&type)[5],
              const std::vector<std::uint8_t>& data)
{
    Put32BigEndian(png, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so it starts at the type's offset
    // and spans 4 + data.size() bytes.
    const std::size_t typeAt = png.size();
    // Only the four letters go in, not the literal's terminating null.
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32BigEndian(png, Crc32(png.data() + typeAt, 4 + data.size()));
}

// A zlib stream of deflate 'stored' blocks: no compression, which the icons do not need.
std::vector<std::uint8_t> ZlibStored(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t at = 0;
    // A do-while, so even empty data gets one final block of length 0 and the stream stays
    // complete.
    do
    {
        // A stored block's length is 16 bits, so 70000 bytes become blocks of 65535 and 4465, and
        // only the second is marked last.
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        const bool last = at + n == data.size();
        out.push_back(last ? 1 : 0);
        Put16(out, static_cast<std::uint16_t>(n));
        // A reader checks this one's-complement copy against the length; the cast keeps the low 16
        // bits.
        Put16(out, static_cast<std::uint16_t>(~n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    // The checksum is over the uncompressed data, not over the blocks.
    Put32BigEndian(out, Adler32(data));
    return out;
}

} // namespace

std::vector<std::uint8_t> ToBmp(const Canvas& c)
{
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16; width
    // 160 gives 480, with no padding.
    const int rowBytes = (c.Width() * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * c.Height());
    std::vector<std::uint8_t> out;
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
    // The last canvas row is written first, matching the positive height in the header.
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
    // Sixteen entries give a 48-byte PLTE; the one-entry tRNS gives index 0 alpha 0, and the
    // entries it does not list stay opaque.
    for (const Rgb& c : kIconPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
    PutChunk(png, "PLTE", palette);
    PutChunk(png, "tRNS", {0}); // index 0 fully transparent, the others opaque
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < icon.Height(); ++y)
    {
        rows.push_back(0); // filter: none
        // Two pixels a byte, the left one in the high nibble, so indices must be below 16; an odd
        // width fills the last low nibble with 0.
        for (int x = 0; x < icon.Width(); x += 2)
        {
            const std::uint8_t right = x + 1 < icon.Width() ? icon.At(x + 1, y) : 0;
            rows.push_back(static_cast<std::uint8_t>(icon.At(x, y) << 4 | right));
        }
    }
    // For 16 x 16: 16 rows of 1 + 8 bytes give 144 bytes, a single stored block.
    PutChunk(png, "IDAT", ZlibStored(rows));
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace updater::demo
