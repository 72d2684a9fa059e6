// embed-data <datadir> <out.cpp>: checks a product-data directory item by item (present, right
// size, right picture and icon format) and writes a source file that compiles the data into the
// program. Any problem stops it before anything is written, naming the file and what is wrong.
#include "images/ImageDigest.h"
#include "tools/ProductData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
namespace pd = updater::product_data;

namespace
{

// Larger files are never right; their size is reported without reading them.
constexpr std::uintmax_t kLargestReadable = 16u << 20;

struct Item
{
    const char* kind; // the builtin_data::Kind enumerator
    int id;
    std::string relativePath;
    std::vector<std::uint8_t> bytes;
    std::optional<updater::Sha256Digest> digest; // firmware and loader images only
};

class Checker
{
public:
    explicit Checker(fs::path dir) : dir_(std::move(dir)) {}

    // The file's bytes, or nothing after recording why they cannot be had.
    std::optional<std::vector<std::uint8_t>> Load(const std::string& relative)
    {
        const fs::path path = dir_ / relative;
        std::error_code ec;
        const auto status = fs::status(path, ec);
        if (!fs::exists(status)) return Problem(relative, "missing");
        if (!fs::is_regular_file(status)) return Problem(relative, "not a regular file");
        const auto size = fs::file_size(path, ec);
        if (ec) return Problem(relative, "cannot read its size: " + ec.message());
        if (size > kLargestReadable)
            return Problem(relative, "is " + std::to_string(size) + " bytes, far too large");
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        std::ifstream in(path, std::ios::binary);
        if (in) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        if (!in || in.peek() != std::char_traits<char>::eof())
            return Problem(relative, "cannot be read");
        return bytes;
    }

    std::nullopt_t Problem(const std::string& relative, const std::string& what)
    {
        problems_.push_back((dir_ / relative).string() + ": " + what);
        return std::nullopt;
    }

    const std::vector<std::string>& Problems() const { return problems_; }

private:
    fs::path dir_;
    std::vector<std::string> problems_;
};

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// What is wrong with a picture, one text per fault.
std::vector<std::string> PictureFaults(const std::vector<std::uint8_t>& b)
{
    std::vector<std::string> faults;
    auto expect = [&faults](const char* what, long long actual, long long wanted)
    {
        if (actual != wanted)
            faults.push_back(std::string(what) + " is " + std::to_string(actual) + ", must be " +
                             std::to_string(wanted));
    };
    if (b.size() < 2 || b[0] != 'B' || b[1] != 'M')
    {
        faults.push_back("does not start with 'BM': not a .bmp file");
        return faults;
    }
    expect("size", static_cast<long long>(b.size()), static_cast<long long>(pd::kPictureBytes));
    if (b.size() < pd::kBmpHeaderBytes) return faults;
    expect("pixel data offset", Le(b, 10, 4), static_cast<long long>(pd::kBmpHeaderBytes));
    expect("info header size", Le(b, 14, 4), 40);
    expect("width", static_cast<std::int32_t>(Le(b, 18, 4)), pd::kPictureWidth);
    const auto height = static_cast<std::int32_t>(Le(b, 22, 4));
    if (height == -pd::kPictureHeight)
        faults.push_back("rows are stored top-down (height -120), must be bottom-up");
    else
        expect("height", height, pd::kPictureHeight);
    expect("planes", Le(b, 26, 2), 1);
    expect("bits per pixel", Le(b, 28, 2), 24);
    expect("compression", Le(b, 30, 4), 0);
    return faults;
}

std::vector<std::string> IconFaults(const std::vector<std::uint8_t>& b, int size)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || !std::equal(kSignature, kSignature + 8, b.begin()))
        return {"no PNG signature: not a .png file"};
    if (b.size() < 8 + 8 + 13 || Be32(b, 8) != 13 ||
        std::string_view(reinterpret_cast<const char*>(&b[12]), 4) != "IHDR")
        return {"does not begin with an IHDR chunk"};
    std::vector<std::string> faults;
    const auto width = Be32(b, 16), height = Be32(b, 20);
    if (width != static_cast<std::uint32_t>(size) || height != static_cast<std::uint32_t>(size))
        faults.push_back("is " + std::to_string(width) + " x " + std::to_string(height) +
                         ", must be " + std::to_string(size) + " x " + std::to_string(size));
    return faults;
}

std::string Join(const std::vector<std::string>& texts)
{
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : "; ") + t;
    return out;
}

// The bytes as a run of string literals, a line each, so that the compiler reads them fast.
void WriteLiteral(std::ostream& out, const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kOctal[] = "01234567";
    std::string line = "    \"";
    for (std::uint8_t b : bytes)
    {
        if (b == '"' || b == '\\' || b == '?')
        {
            // '?' too: "??" followed by some characters once meant something else.
            line += '\\';
            line += static_cast<char>(b);
        }
        else if (b >= 0x20 && b < 0x7F)
            line += static_cast<char>(b);
        else
        {
            // Always three octal digits, so that a following digit cannot join the escape.
            line += '\\';
            line += kOctal[b >> 6];
            line += kOctal[(b >> 3) & 7];
            line += kOctal[b & 7];
        }
        if (line.size() >= 96)
        {
            out << line << "\"\n";
            line = "    \"";
        }
    }
    if (line.size() > 5 || bytes.empty()) out << line << "\"\n";
}

std::string Source(const std::vector<Item>& items)
{
    std::ostringstream out;
    out << "// Generated by embed-data from the product data. Do not edit.\n"
           "#include \"images/BuiltInImages.h\"\n\n"
           "namespace updater::builtin_data\n{\n\nnamespace\n{\n\n";
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        out << "// " << items[i].relativePath << "\n"
            << "constexpr char kItem" << i << "[] =\n";
        WriteLiteral(out, items[i].bytes);
        out << "    ;\nstatic_assert(sizeof kItem" << i << " == " << items[i].bytes.size()
            << " + 1);\n\n";
    }
    // Each firmware and loader image with the digest of its plain image, for Flash Device to
    // compare before it writes anything.
    out << "constexpr Item kItems[] = {\n";
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        out << "    {Kind::" << items[i].kind << ", " << items[i].id << ", kItem" << i << ", "
            << items[i].bytes.size();
        if (items[i].digest)
        {
            out << ", true, {";
            for (std::size_t b = 0; b < items[i].digest->size(); ++b)
                out << (b ? (b % 8 ? ", " : ",\n        ") : "") << "0x" << std::hex << std::setw(2)
                    << std::setfill('0') << int{(*items[i].digest)[b]} << std::dec;
            out << "}";
        }
        out << "},\n";
    }
    out << "};\n\n} // namespace\n\n"
           "std::span<const Item> Items() { return kItems; }\n\n"
           "} // namespace updater::builtin_data\n";
    return out.str();
}

bool WriteAtomically(const fs::path& path, const std::string& text)
{
    // A failed run must not leave a half-written source that the build takes as up to date.
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (out) out.close();
        if (!out)
        {
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr,
                     "usage: embed-data <datadir> <out.cpp>\n"
                     "Checks the product data in datadir (firmware/<id>.bin, pictures/<id>.bmp, "
                     "icons/16.png, icons/32.png)\nand writes out.cpp, which compiles it into "
                     "the program.\n");
        return 2;
    }
    const fs::path dir = argv[1], outPath = argv[2];
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
    {
        std::fprintf(stderr, "embed-data: %s: no such product-data directory\n",
                     dir.string().c_str());
        return 1;
    }

    Checker check(dir);
    std::vector<Item> items;
    for (const auto& f : pd::kFirmwareItems)
    {
        const std::string rel = pd::FirmwarePath(f.id);
        if (auto bytes = check.Load(rel))
        {
            if (bytes->size() != f.bytes)
                check.Problem(rel, "is " + std::to_string(bytes->size()) + " bytes, must be " +
                                       std::to_string(f.bytes));
            else
            {
                auto digest = updater::PlainImageDigest(f.id, *bytes);
                items.push_back({"Jpg", f.id, rel, std::move(*bytes), digest});
            }
        }
    }
    for (int id : pd::kPictureIds)
    {
        const std::string rel = pd::PicturePath(id);
        if (auto bytes = check.Load(rel))
        {
            if (auto faults = PictureFaults(*bytes); !faults.empty())
                check.Problem(rel, Join(faults));
            else
                items.push_back({"Bitmap", id, rel, std::move(*bytes), std::nullopt});
        }
    }
    for (int size : pd::kIconSizes)
    {
        const std::string rel = pd::IconPath(size);
        if (auto bytes = check.Load(rel))
        {
            if (auto faults = IconFaults(*bytes, size); !faults.empty())
                check.Problem(rel, Join(faults));
            else
                items.push_back({"Icon", size, rel, std::move(*bytes), std::nullopt});
        }
    }

    if (!check.Problems().empty())
    {
        for (const auto& p : check.Problems()) std::fprintf(stderr, "embed-data: %s\n", p.c_str());
        std::fprintf(stderr,
                     "embed-data: %zu problem(s) in the product data in %s; %s not written\n",
                     check.Problems().size(), dir.string().c_str(), outPath.string().c_str());
        return 1;
    }
    if (!WriteAtomically(outPath, Source(items)))
    {
        std::fprintf(stderr, "embed-data: %s: cannot write the file\n", outPath.string().c_str());
        return 1;
    }
    return 0;
}
