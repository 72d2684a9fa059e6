// The updater without its window, as the tests, the fuzzers, the headless run, the soak and the
// benchmarks run it: the link on a driver, the recorder standing in for the window's controls,
// the data the updater carries and the window's procedures.
#pragma once

#include "frontend/UpdaterForm.h"
#include "images/BuiltInImages.h"
#include "link/TPRModule.h"
#include "sim/SimBox.h"
#include "workbench/RecordingControls.h"

#include <string>
#include <vector>

namespace updater::workbench
{

// The updater on any driver (the simulated box, the libftdi backend on emulated chips, the
// replay of a recorded session).
struct HeadlessUpdater
{
    // images: the data the updater carries; the built-in data when not given.
    explicit HeadlessUpdater(D2xx& driver, const ImageStore* images = nullptr);
    HeadlessUpdater(const HeadlessUpdater&) = delete;
    HeadlessUpdater& operator=(const HeadlessUpdater&) = delete;

    TPRModule link;
    RecordingControls ui;
    BuiltInImages builtIn;
    const ImageStore& store;
    UpdaterForm form{link, ui, store};
    FormState& f = form.f;

    // "Find Device", then "Flash Device" when "Find Device" offered it (no abort, the button
    // shown, the window still open). Returns whether it did.
    bool FindAndFlash();
};

// The simulated box, made before the updater that opens it (a base class is built before the
// members of the class that derives from it).
struct SimulatedBoxFirst
{
    SimulatedBoxFirst(sim::BoxKind kind, const sim::DeviceSetup& setup) : box(kind, setup) {}
    sim::SimBox box;
};

// The updater on the simulated box and device.
struct SimulatedUpdater : SimulatedBoxFirst, HeadlessUpdater
{
    explicit SimulatedUpdater(sim::BoxKind kind = sim::BoxKind::DeviceProgrammer,
                              const sim::DeviceSetup& setup = {},
                              const ImageStore* images = nullptr)
        : SimulatedBoxFirst(kind, setup), HeadlessUpdater(box, images)
    {
    }

    sim::SimDevice& Device() { return *box.device; }
    // Start-up; then forget what it logged, so a test sees only its own action.
    bool Start();
    // The frames sent since Start, as text: "WM FC0F ..." is too long to read, so each frame is
    // its letters followed by the address where it has one: "WM 4092", "RM 16", "EX", "QRV".
    std::vector<std::string> FrameSummary() const;
    // The same, with the purges between the frames: "Purge" (both queues), "Purge RX".
    std::vector<std::string> LinkStory() const;
};

// Replaces the device with one set up this way (as if another device had been connected).
void Connect(sim::SimBox& box, const sim::DeviceSetup& setup);

} // namespace updater::workbench
