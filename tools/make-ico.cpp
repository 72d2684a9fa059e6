// make-ico <out.ico> <image.png>...: writes a Windows icon file holding the PNG images as they
// are (one icon entry each; Windows reads PNG-compressed icon images), for the executable's icon
// resource. Any input that is not a PNG no larger than 256 x 256 stops it before anything is
// written, naming the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

struct Image
{
    std::uint32_t width;
    std::uint32_t height;
    Bytes png;
};

std::uint32_t BigEndian32(const Bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void Put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Reads one PNG: "" when it can be used, otherwise why not.
std::string Read(const char* path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be read";
    image.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
    if (image.png.size() < 33 || !std::equal(kSignature, kSignature + 8, image.png.begin()) ||
        BigEndian32(image.png, 8) != 13 ||
        std::string(image.png.begin() + 12, image.png.begin() + 16) != "IHDR")
        return "not a PNG image";
    image.width = BigEndian32(image.png, 16);
    image.height = BigEndian32(image.png, 20);
    if (image.width == 0 || image.height == 0 || image.width > 256 || image.height > 256)
        return std::to_string(image.width) + " x " + std::to_string(image.height) +
               ": an icon image is 1 to 256 pixels wide and high";
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: make-ico <out.ico> <image.png>...\n");
        return 2;
    }
    std::vector<Image> images(static_cast<std::size_t>(argc - 2));
    for (int i = 2; i < argc; ++i)
    {
        const std::string problem = Read(argv[i], images[static_cast<std::size_t>(i - 2)]);
        if (!problem.empty())
        {
            std::fprintf(stderr, "make-ico: %s: %s\n", argv[i], problem.c_str());
            return 1;
        }
    }

    // ICONDIR (reserved, type 1 = icon, count), then one 16-byte entry per image, then the data.
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const Image& image : images)
    {
        out.push_back(static_cast<std::uint8_t>(image.width)); // 256 is written as 0
        out.push_back(static_cast<std::uint8_t>(image.height));
        out.push_back(0); // no palette count: the PNG carries its own
        out.push_back(0); // reserved
        Put16(out, 1);    // colour planes
        Put16(out, 32);   // bits per pixel
        Put32(out, static_cast<std::uint32_t>(image.png.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    for (const Image& image : images) out.insert(out.end(), image.png.begin(), image.png.end());

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file.flush())
    {
        std::fprintf(stderr, "make-ico: %s: cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
