// make-demo-data <outdir>: writes demonstration product data (firmware/, pictures/, icons/) for
// the build to embed when no product data is given. Everything is computed from fixed seeds and
// built-in drawings, so every run on every machine writes the same bytes.
#include "images/FirmwareImage.h"
#include "tools/DemoFirmware.h"
#include "tools/DemoPictures.h"
#include "tools/ProductData.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace updater;

namespace
{

// Thrown for every generation fault; main prints its message and exits with 1.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    // Truncating means a longer file from an earlier run leaves no tail behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    // Close is checked too, because a buffered write can fail only when it is flushed.
    if (out) out.close();
    // The throw stops Generate, so no later file is written, but the files already written stay.
    if (!out) throw Failure(path.string() + ": cannot write the file");
}

// Loader images: a fixed byte stream per id standing in for loader code.
std::vector<std::uint8_t> MakeLoader(int id, std::size_t bytes)
{
    std::vector<std::uint8_t> loader(bytes);
    // A linear congruential generator seeded per id, so loaders 1 and 2 differ but every run
    // repeats the same bytes; taking the top 8 bits avoids the short cycles of its low bits.
    std::uint32_t state = 0x2545F491u + static_cast<std::uint32_t>(id);
    for (auto& b : loader)
    {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return loader;
}

std::vector<std::uint8_t> MakeStoredImage(const demo::DemoFirmware& f)
{
    const auto plain = demo::MakeDemoPlainImage(f);
    if (auto error = CheckPlainImageSize(plain.size()))
        throw Failure("image " + std::to_string(f.id) + ": " + *error);
    // The pack seed comes from the id, so the stored bytes are the same on every run.
    auto stored = PackImage(plain, demo::DemoPackSeed(f.id));

    // Unpack it again the way the program does, so a packing fault stops the build here.
    MemoryImageStore store;
    store.jpg[f.id] = stored;
    std::vector<std::uint8_t> resource, image;
    const bool done = UnscrambleImage(store, static_cast<std::int16_t>(f.id),
                                      static_cast<std::int32_t>(plain.size() / 2), resource, image);
    // Fails both when unpacking reports failure and when it gives different bytes than were
    // packed.
    if (!done || image != plain)
        throw Failure("image " + std::to_string(f.id) + ": does not unpack to its plain image");
    return stored;
}

void Generate(const fs::path& outDir)
{
    std::error_code ec;
    for (const char* sub : {"firmware", "pictures", "icons"})
    {
        // create_directories also succeeds when the directory already exists, so a second run into
        // the same directory works.
        fs::create_directories(outDir / sub, ec);
        if (ec) throw Failure((outDir / sub).string() + ": cannot create: " + ec.message());
    }

    for (const auto& item : product_data::kFirmwareItems)
    {
        std::vector<std::uint8_t> bytes;
        // An id with a demo firmware gets a packed image; any other id in the table gets
        // MakeLoader bytes of the table's size.
        if (const auto* f = demo::FindDemoFirmware(item.id))
            bytes = MakeStoredImage(*f);
        else
            bytes = MakeLoader(item.id, item.bytes);
        // Mainly guards the packed images, whose size follows from packing rather than from the
        // table, e.g. 32768 or 65536.
        if (bytes.size() != item.bytes)
            throw Failure("image " + std::to_string(item.id) + ": generated " +
                          std::to_string(bytes.size()) + " bytes, the program carries " +
                          std::to_string(item.bytes));
        WriteFile(outDir / product_data::FirmwarePath(item.id), bytes);
    }
    for (int id : product_data::kPictureIds)
    {
        const auto picture = demo::MakePicture(id);
        // An empty result means MakePicture has no drawing for the id.
        if (picture.empty()) throw Failure("picture " + std::to_string(id) + ": no drawing for it");
        WriteFile(outDir / product_data::PicturePath(id), picture);
    }
    for (int size : product_data::kIconSizes)
    {
        const auto icon = demo::MakeIcon(size);
        if (icon.empty()) throw Failure("icon " + std::to_string(size) + ": no drawing for it");
        WriteFile(outDir / product_data::IconPath(size), icon);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 for a failure reported from Generate, 0 for success.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make-demo-data <outdir>\n"
                             "Writes demonstration product data (firmware/, pictures/, icons/) "
                             "into outdir.\n");
        return 2;
    }
    try
    {
        Generate(argv[1]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "make-demo-data: %s\n", e.what());
        return 1;
    }
    return 0;
}
