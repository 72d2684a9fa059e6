// A whole updater on the simulated bench, without a display: the simulated box and device, the
// link, a recorder for the window's controls, the built-in data and the window's procedures.
#pragma once

#include "frontend/UpdaterForm.h"
#include "images/BuiltInImages.h"
#include "link/TPRModule.h"
#include "sim/SimBox.h"
#include "support/RecordingControls.h"

#include <string>
#include <vector>

namespace updater::testing
{

struct Bench
{
    // images: the data the updater carries; the built-in data when not given.
    explicit Bench(sim::BoxKind kind = sim::BoxKind::DeviceProgrammer, sim::DeviceSetup setup = {},
                   const ImageStore* images = nullptr)
        : box(kind, setup), store(images ? *images : builtIn)
    {
        ui.abortFlag = &f.AbortFlag;
    }

    sim::SimBox box;
    TPRModule link{box};
    RecordingControls ui;
    BuiltInImages builtIn;
    const ImageStore& store;
    UpdaterForm form{link, ui, store};
    FormState& f = form.f;

    sim::SimDevice& Device() { return *box.device; }
    // Start-up; then forget what it logged, so a test sees only its own action.
    bool Start();
    // "Find Device", then (when it succeeded) "Flash Device".
    void FindAndFlash();
    // The frames sent since Start, as text: "WM FC0F ..." is too long to read, so each frame is
    // its letters followed by the address where it has one: "WM 4092", "RM 16", "EX", "QRV".
    std::vector<std::string> FrameSummary() const;
    // The same, with the purges between the frames: "Purge" (both queues), "Purge RX".
    std::vector<std::string> LinkStory() const;
};

using sim::Hex;
// Replaces the device with one set up this way (as if another device had been connected).
void Connect(sim::SimBox& box, const sim::DeviceSetup& setup);

} // namespace updater::testing
