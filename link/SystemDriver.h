// The driver the program uses for real boxes.
#pragma once

#include "link/D2xx.h"

#include <memory>

namespace updater
{

// The vendor's D2XX library when it is installed and complete (VendorD2xx, "libftd2xx"),
// otherwise libftdi1 (LibFtdiD2xx, "libftdi1"). Never null.
std::unique_ptr<D2xx> OpenSystemDriver();

} // namespace updater
