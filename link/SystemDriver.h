// The driver the program uses for real boxes.
#pragma once

#include "link/D2xx.h"

#include <memory>

namespace updater
{

// The vendor's D2XX library when it is installed and complete (VendorD2xx, "libftd2xx"), and
// libftdi1 (LibFtdiD2xx, "libftdi1"), in that order: when the first opens none of the three
// boxes (one bound to the kernel's ftdi_sio, say), the link tries them again with libftdi1,
// which detaches ftdi_sio. Never null. On Windows there is no libftdi1: without ftd2xx.dll it is
// a driver that finds no box ("no ftd2xx.dll").
std::unique_ptr<D2xx> OpenSystemDriver();

} // namespace updater
