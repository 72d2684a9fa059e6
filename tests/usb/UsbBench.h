// The updater over the libftdi backend, as the product builds it, for the emulated USB bus.
#pragma once

#include "frontend/UpdaterForm.h"
#include "images/BuiltInImages.h"
#include "link/LibFtdiD2xx.h"
#include "link/TPRModule.h"
#include "support/RecordingControls.h"
#include "usb/EmulatedFtdi.h"

namespace updater::usb
{

// A chip carrying this box's product string, wired as that box.
inline ChipSetup BoxOn(sim::BoxKind box, ChipType type = ChipType::FT232R)
{
    ChipSetup setup;
    setup.type = type;
    setup.product = sim::BoxDescription(box);
    setup.box = box;
    return setup;
}

struct UsbUpdater
{
    UsbUpdater() { ui.abortFlag = &form.f.AbortFlag; }

    LibFtdiD2xx driver;
    TPRModule link{driver};
    testing::RecordingControls ui;
    BuiltInImages store;
    UpdaterForm form{link, ui, store};
};

} // namespace updater::usb
