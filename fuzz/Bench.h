// The simulated bench for the fuzz targets: box, device, link, the recorder of the controls, the
// built-in data and the window's procedures, as tests/support/Bench has them, without the test
// framework; and what the device should hold after a completed update.
#pragma once

#include "Support.h"

#include "frontend/UpdaterForm.h"
#include "images/BuiltInImages.h"
#include "link/TPRModule.h"
#include "sim/SimBox.h"

#include <optional>

namespace updater::fuzz
{

struct FuzzBench
{
    FuzzBench(sim::BoxKind kind, sim::DeviceSetup setup) : box(kind, setup) {}
    sim::SimBox box;
    TPRModule link{box};
    testing::RecordingControls ui;
    BuiltInImages store;
    UpdaterForm form{link, ui, store};
    FormState& f = form.f;
};

// The bytes the link took from the driver after the request that starts with `request`: every
// Read from that Write up to the next Write or Purge, the Serial Link's echo left out. Nothing
// when no such request was sent.
std::optional<std::vector<std::uint8_t>> ReplyTaken(const sim::SimBox& box,
                                                    const std::vector<std::uint8_t>& request);

// A read reply's checksum, computed here: 0x08 XOR the address bytes XOR the n data bytes at
// reply positions 3...
bool ReadReplyValid(const std::vector<std::uint8_t>& reply, int address, int n);

// What a completed update leaves in a device of this set-up whose memory was `before`: the
// image of its true type where its family writes, its own bytes everywhere else. Nothing for a
// device the program carries no firmware for.
std::optional<std::vector<std::uint8_t>> ExpectedMemory(const ImageStore& store,
                                                        const sim::DeviceSetup& setup,
                                                        const std::vector<std::uint8_t>& before);

} // namespace updater::fuzz
