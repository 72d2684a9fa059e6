// The state the window's procedures share for the life of the program, with the link, the
// controls and the built-in data they work on. Each procedure is set up by its caller through
// these fields right before the call; widths and signedness are the system's own.
#pragma once

#include "images/ImageStore.h"
#include "link/BoxLink.h"
#include "protocol/Controls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace updater
{

// How the current action is going: the type of AbortFlag, with the numbers the system's
// documents give its values.
enum class Abort : std::int8_t
{
    None = 0,        // no failure
    Failed = -1,     // a step failed: the device refused or answered wrongly, an image is
                     // missing or damaged, a hand-over was not answered
    LinkFailed = -2, // a byte-range pass gave up on the link: it failed, or reply letters were
                     // wrong
};

struct FormState
{
    FormState(BoxLink& link, Controls& ui, const ImageStore& store)
        : Link(link), Ui(ui), Store(store)
    {
    }

    BoxLink& Link;
    Controls& Ui;
    const ImageStore& Store;

    std::string PromptText;
    // How the current action is going.
    Abort AbortFlag = Abort::None;

    // What identification found.
    std::uint8_t TypeCode = 0;
    std::uint8_t InstalledVersion = 0;
    std::uint8_t HardwareCode = 0;
    std::int16_t DeviceType = 0;
    std::int16_t PictureId = 100;
    std::string DeviceDisplayName;
    std::int32_t ImageWords = 0; // the image's length in 16-bit words (ImageLength)
    std::int32_t ImageVersion = 0;

    // The image being written, and the stored resource it came from.
    std::vector<std::uint8_t> ImageData;
    std::vector<std::uint8_t> ResourceData;

    // Block and byte-range transfers.
    std::int16_t BlockStart = 0;
    std::int16_t BlockEnd = 0;
    std::int16_t BlockOffset = 0;
    std::int16_t ProgressCount = 0;
    std::int32_t RetryBudget = 0;
    std::int32_t BlockAddress = 0;
    std::uint8_t FrameChecksum = 0;
    std::int32_t WriteFrameSize = 0;
    std::int32_t VerifyFrameSize = 0;
    // What the range loop at work does, and the first and last address its frames cover (bytes
    // or words, as the device's loader counts): for displays that say more than a percentage.
    struct RangeWork
    {
        enum class Kind : std::uint8_t
        {
            Writing,
            Verifying, // reading back and comparing with the image
            Reading,   // taking the device's own bytes, before anything is written
        };
        Kind kind = Kind::Writing;
        std::int32_t first = 0, last = 0;
        bool operator==(const RangeWork& o) const
        {
            return kind == o.kind && first == o.first && last == o.last;
        }
    };
    RangeWork Pass;
    // The support log has said that the box was lost: the attempts after it fail the same way
    // and are not logged one by one.
    bool BoxLostLogged = false;
};

// Runs the image store's unscrambling on this state's DeviceType, ImageWords, ResourceData,
// ImageData and AbortFlag.
void UnscrambleImage(FormState& f);
// The same for the image about to be written, which must then be the one the build embedded: a
// damaged one is refused with a message (AbortFlag -1).
void UnscrambleImageToWrite(FormState& f);

// Before Flash Device writes anything: the loader image (when loaderImageId is not 0) and the
// firmware image of DeviceType match the digests recorded at build time. A damaged one is
// refused with a message and AbortFlag -1; a missing one is left to the step that loads it.
bool BuiltInImagesIntact(FormState& f, int loaderImageId);

// Shows a failure's message box and sets AbortFlag -1: how a step of "Flash Device" gives up.
void Fail(FormState& f, const char* title, const char* text);

// Shows the message for a built-in image that no longer matches its digest and sets AbortFlag
// -1; the support log names the image.
void RefuseDamagedImage(FormState& f, int id);

} // namespace updater
