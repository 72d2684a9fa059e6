// pack-firmware <plain.bin> <stored.bin> [--seed N]: packs a plain firmware image into the
// stored form the program carries as a "JPG" resource, for adding a new image to the product
// data (firmware/<id>.bin).
#include "images/FirmwareImage.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr std::uint32_t kDefaultSeed = 1;

// Plain images are 8192 or 16384 bytes; anything much larger is not one and is not read.
constexpr std::uintmax_t kLargestReadable = 1u << 20;

void PrintUsage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: pack-firmware <plain.bin> <stored.bin> [--seed N]\n"
                 "Packs a plain firmware image of 8192 or 16384 bytes (4096 or 8192 words) into\n"
                 "its stored form of 32768 or 65536 bytes, as carried in firmware/<id>.bin.\n"
                 "N (0 to 4294967295, decimal or 0x-prefixed hex; default %u) seeds the filler\n"
                 "bytes: the same image and seed always give the same stored file.\n",
                 static_cast<unsigned>(kDefaultSeed));
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "pack-firmware: %s\n", message.c_str());
    return 1;
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "pack-firmware: %s\n", message.c_str());
    PrintUsage(stderr);
    return 2;
}

std::optional<std::uint32_t> ParseSeed(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    std::uint32_t seed = kDefaultSeed;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--seed")
        {
            if (i + 1 >= argc) return UsageError("--seed needs a number");
            const auto parsed = ParseSeed(argv[++i]);
            if (!parsed)
                return UsageError(std::string("--seed '") + argv[i] +
                                  "' is not a number from 0 to 4294967295");
            seed = *parsed;
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError("unknown option '" + std::string(arg) + "'");
        else
            files.emplace_back(arg);
    }
    if (files.size() != 2) return UsageError("expected a plain image and an output file");
    const fs::path plainPath = files[0], storedPath = files[1];

    std::error_code ec;
    if (fs::equivalent(plainPath, storedPath, ec))
        return Fail(storedPath.string() + ": is the plain image itself; it would be overwritten");

    // Read and check the plain image.
    if (!fs::exists(plainPath, ec)) return Fail(plainPath.string() + ": no such file");
    if (!fs::is_regular_file(plainPath, ec))
        return Fail(plainPath.string() + ": not a regular file");
    const auto size = fs::file_size(plainPath, ec);
    if (ec) return Fail(plainPath.string() + ": cannot read its size: " + ec.message());
    if (size > kLargestReadable)
        return Fail(plainPath.string() + ": " + *updater::CheckPlainImageSize(size));
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(size));
    {
        std::ifstream in(plainPath, std::ios::binary);
        if (in) in.read(reinterpret_cast<char*>(plain.data()), static_cast<std::streamsize>(size));
        if (!in) return Fail(plainPath.string() + ": cannot be read: " + std::strerror(errno));
    }
    if (auto error = updater::CheckPlainImageSize(plain.size()))
        return Fail(plainPath.string() + ": " + *error);

    const auto stored = updater::PackImage(plain, seed);

    // Write through a temporary file, so that a failed write leaves an existing output as it was.
    fs::path temp = storedPath;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return Fail(storedPath.string() + ": cannot be written: " + std::strerror(errno));
        out.write(reinterpret_cast<const char*>(stored.data()),
                  static_cast<std::streamsize>(stored.size()));
        out.close();
        if (!out)
        {
            fs::remove(temp, ec);
            return Fail(storedPath.string() + ": cannot be written");
        }
    }
    fs::rename(temp, storedPath, ec);
    if (ec)
    {
        const std::string why = ec.message();
        fs::remove(temp, ec);
        return Fail(storedPath.string() + ": cannot be written: " + why);
    }
    std::printf("%s: %zu-byte plain image packed into %zu bytes (seed %u)\n",
                storedPath.string().c_str(), plain.size(), stored.size(),
                static_cast<unsigned>(seed));
    return 0;
}
