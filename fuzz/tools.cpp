// The data tools on any input file, run in-process: pack-firmware on any plain image and seed
// text, and embed-data on a product-data directory in which the input replaces, removes or
// turns into a directory up to two items.
//
// Invariants:
// - pack-firmware: exit 0 exactly for a plain image of 8192 or 16384 bytes and a seed that is
//   a decimal or 0x-hex number below 2^32 (checked here on its own); then the stored file is four
//   times as long and unscrambles to the plain image; otherwise exit 1 or 2 and no output file,
//   no temporary left behind, and the plain image unchanged;
// - embed-data: exit 0 exactly when every changed item is still right (sizes, bitmap header,
//   PNG header, checked here on its own); then each changed item's bytes are in the generated
//   source as its literal; otherwise exit 1 and no source file.
// Never a crash, a sanitizer report or a leak.
#include "Support.h"

#include "images/FirmwareImage.h"
#include "tools/ProductData.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

int PackFirmwareMain(int argc, char** argv);
int EmbedDataMain(int argc, char** argv);

namespace
{

namespace fs = std::filesystem;
namespace pd = updater::product_data;
using namespace updater;
using namespace updater::fuzz;

fs::path g_work;                                          // this process's own folder
std::map<std::string, std::vector<std::uint8_t>> g_items; // relative path -> pristine bytes

std::vector<std::uint8_t> ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Runs a tool's main with these arguments, its own output silenced.
int Run(int (*tool)(int, char**), std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(1), err = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const int status = tool(static_cast<int>(args.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out), close(err), close(null);
    return status;
}

std::vector<std::uint8_t> Cycle(const std::vector<std::uint8_t>& bytes, std::size_t n)
{
    std::vector<std::uint8_t> out(n, 0);
    for (std::size_t i = 0; i < n && !bytes.empty(); ++i)
        out[i] = static_cast<std::uint8_t>(bytes[i % bytes.size()] + i / bytes.size());
    return out;
}

bool ValidSeed(const std::string& s)
{
    std::string digits = s;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        digits = s.substr(2), base = 16;
    if (digits.empty()) return false;
    unsigned long long value = 0;
    for (char c : digits)
    {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value * base + d;
        if (value > 0xFFFFFFFFull) return false;
    }
    return true;
}

void PackFirmware(Reader& in)
{
    const std::uint8_t flags = in.Byte();
    std::string seed;
    if (flags & 0x04)
        for (auto c : in.Bytes(in.Byte() % 12)) seed += c == 0 ? '?' : static_cast<char>(c);
    const bool samePath = (flags & 0x08) && (flags & 0x30) == 0x30;
    const bool extra = (flags & 0x30) == 0x10;
    auto plain = in.Rest();
    if (flags & 0x01) plain = Cycle(plain, flags & 0x02 ? 16384 : 8192);

    const fs::path plainPath = g_work / "plain.bin";
    const fs::path storedPath = samePath ? plainPath : g_work / "stored.bin";
    std::error_code ec;
    fs::remove(g_work / "stored.bin", ec);
    WriteFile(plainPath, plain);
    std::vector<std::string> args{"pack-firmware", plainPath.string(), storedPath.string()};
    if (flags & 0x04) args.insert(args.end(), {"--seed", seed});
    if (extra) args.push_back(flags & 0x40 ? "-x" : "third.bin");

    const int status = Run(PackFirmwareMain, args);
    const bool sizeOk = plain.size() == 8192 || plain.size() == 16384;
    const bool argsOk = !extra && (!(flags & 0x04) || ValidSeed(seed));
    int want = 0;
    if (!argsOk)
        want = 2;
    else if (samePath || !sizeOk)
        want = 1;
    FUZZ_CHECK(status == want, "pack-firmware exited %d, not %d (%zu bytes, seed '%s')", status,
               want, plain.size(), seed.c_str());
    FUZZ_CHECK(!fs::exists(storedPath.string() + ".tmp"), "pack-firmware left its temporary");
    FUZZ_CHECK(ReadFile(plainPath) == plain, "pack-firmware changed the plain image");
    if (status != 0)
    {
        FUZZ_CHECK(samePath || !fs::exists(storedPath), "pack-firmware failed but wrote output");
        return;
    }
    const auto stored = ReadFile(storedPath);
    FUZZ_CHECK(stored.size() == 4 * plain.size(), "stored image of %zu bytes", stored.size());
    MemoryImageStore store;
    store.jpg[1] = stored;
    std::vector<std::uint8_t> resource, image;
    std::int16_t abort = 0;
    abort = UnscrambleImage(store, 1, static_cast<std::int32_t>(plain.size() / 2), resource, image)
                ? 0
                : -1;
    FUZZ_CHECK(abort == 0 && image == plain, "pack then unscramble does not give the plain image");
}

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

bool ItemValid(const std::string& rel, const std::vector<std::uint8_t>& b)
{
    if (rel.rfind("firmware/", 0) == 0) return b.size() == g_items[rel].size();
    if (rel.rfind("pictures/", 0) == 0)
        return b.size() == 57654 && b[0] == 'B' && b[1] == 'M' && Le(b, 10, 4) == 54 &&
               Le(b, 14, 4) == 40 && Le(b, 18, 4) == 160 && Le(b, 22, 4) == 120 &&
               Le(b, 26, 2) == 1 && Le(b, 28, 2) == 24 && Le(b, 30, 4) == 0;
    const std::uint32_t size = rel == "icons/16.png" ? 16 : 32;
    auto be = [&b](std::size_t at)
    { return std::uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]; };
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 29 && std::equal(sig, sig + 8, b.begin()) && be(8) == 13 && b[12] == 'I' &&
           b[13] == 'H' && b[14] == 'D' && b[15] == 'R' && be(16) == size && be(20) == size;
}

// The bytes of the literal that follows the comment naming rel in the generated source.
std::optional<std::vector<std::uint8_t>> Literal(const std::string& source, const std::string& rel)
{
    auto at = source.find("// " + rel + "\n");
    if (at == std::string::npos) return std::nullopt;
    at = source.find('\n', source.find('\n', at) + 1) + 1; // past "constexpr char kItemN[] ="
    std::vector<std::uint8_t> out;
    while (source.compare(at, 5, "    \"") == 0)
    {
        std::size_t i = at + 5;
        for (; source[i] != '"'; ++i)
        {
            if (source[i] != '\\')
                out.push_back(static_cast<std::uint8_t>(source[i]));
            else if (source[i + 1] >= '0' && source[i + 1] <= '7')
            {
                out.push_back(static_cast<std::uint8_t>((source[i + 1] - '0') * 64 +
                                                        (source[i + 2] - '0') * 8 +
                                                        (source[i + 3] - '0')));
                i += 3;
            }
            else
                out.push_back(static_cast<std::uint8_t>(source[++i]));
        }
        at = source.find('\n', i) + 1;
    }
    return out;
}

void EmbedData(Reader& in)
{
    const fs::path dir = g_work / "data", outPath = g_work / "BuiltInData.cpp";
    std::error_code ec;
    fs::remove(outPath, ec);
    std::map<std::string, std::optional<std::vector<std::uint8_t>>> changed; // nothing: removed
    const int count = 1 + in.Byte() % 2;
    for (int c = 0; c < count; ++c)
    {
        auto it = g_items.begin();
        std::advance(it, in.Byte() % g_items.size());
        const std::string& rel = it->first;
        const std::uint8_t how = in.Byte();
        if (changed.count(rel)) continue; // one change per item
        std::optional<std::vector<std::uint8_t>> bytes;
        switch (how % 5)
        {
        case 0: // removed
            break;
        case 1: // a directory in its place
            fs::remove(dir / rel, ec);
            fs::create_directory(dir / rel, ec);
            bytes = std::vector<std::uint8_t>{0xDE, 0xAD}; // never valid as any item
            break;
        case 2: // its own bytes with the first ones changed
        {
            bytes = it->second;
            const auto head = in.Bytes(in.Byte() % 40);
            for (std::size_t i = 0, at = (how >> 3) % 24; i < head.size() && at + i < bytes->size();
                 ++i)
                (*bytes)[at + i] = head[i];
            break;
        }
        case 3: // any bytes, at any length
            bytes = Cycle(in.Bytes(in.Byte() % 64), in.U16() % 70000);
            break;
        case 4: // its own bytes, longer or shorter
            bytes = it->second;
            const std::size_t by = 1 + in.Byte();
            bytes->resize(how & 0x80 ? bytes->size() + by
                                     : bytes->size() - std::min(by, bytes->size()));
            break;
        }
        if (how % 5 == 0) fs::remove_all(dir / rel, ec);
        if (how % 5 >= 2) WriteFile(dir / rel, *bytes);
        changed[rel] = bytes;
    }

    const int status = Run(EmbedDataMain, {"embed-data", dir.string(), outPath.string()});
    bool valid = true;
    for (const auto& [rel, bytes] : changed) valid = valid && bytes && ItemValid(rel, *bytes);
    FUZZ_CHECK(status == (valid ? 0 : 1), "embed-data exited %d on data that is %s", status,
               valid ? "right" : "wrong");
    FUZZ_CHECK(!fs::exists(outPath.string() + ".tmp"), "embed-data left its temporary");
    if (status != 0)
        FUZZ_CHECK(!fs::exists(outPath), "embed-data failed but wrote its source");
    else
    {
        std::ifstream src(outPath);
        const std::string source{std::istreambuf_iterator<char>(src),
                                 std::istreambuf_iterator<char>()};
        for (const auto& [rel, bytes] : changed)
            FUZZ_CHECK(Literal(source, rel) == bytes, "the source does not carry %s", rel.c_str());
    }

    // Put the directory back as it was.
    for (const auto& [rel, bytes] : changed)
    {
        fs::remove_all(dir / rel, ec);
        WriteFile(dir / rel, g_items[rel]);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string tmpl = (fs::temp_directory_path() / "updater-fuzz-tools-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) Violation("no temporary folder");
    g_work = tmpl;
    std::atexit(
        []
        {
            std::error_code ec;
            fs::remove_all(g_work, ec);
        });
    fs::copy(BUILT_IN_DATA_DIR, g_work / "data", fs::copy_options::recursive);
    for (const auto& f : pd::kFirmwareItems) g_items[pd::FirmwarePath(f.id)] = {};
    for (int id : pd::kPictureIds) g_items[pd::PicturePath(id)] = {};
    for (int size : pd::kIconSizes) g_items[pd::IconPath(size)] = {};
    for (auto& [rel, bytes] : g_items) bytes = ReadFile(g_work / "data" / rel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    if (in.Byte() % 2 == 0)
        PackFirmware(in);
    else
        EmbedData(in);
    return 0;
}
