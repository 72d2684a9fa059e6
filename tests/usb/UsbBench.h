// The updater over the libftdi backend, as the product builds it, for the emulated USB bus.
#pragma once

#include "fixture/SimulatedUpdater.h"
#include "link/LibFtdiD2xx.h"
#include "usb/EmulatedFtdi.h"

namespace updater::usb
{

// A chip carrying this box's product string, wired as that box.
inline ChipSetup BoxOn(BoxKind box, ChipType type = ChipType::FT232R)
{
    ChipSetup setup;
    setup.type = type;
    setup.product = BoxDescription(box);
    setup.box = box;
    return setup;
}

// The backend, made before the updater that opens it.
struct LibFtdiFirst
{
    LibFtdiD2xx driver;
};

// The updater on the libftdi backend, the recorder standing in for the window.
struct UsbUpdater : LibFtdiFirst, workbench::HeadlessUpdater
{
    UsbUpdater() : HeadlessUpdater(driver) {}
};

} // namespace updater::usb
