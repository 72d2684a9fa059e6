#include "link/SystemDriver.h"

#include "link/LibFtdiD2xx.h"
#include "link/VendorD2xx.h"

namespace updater
{

std::unique_ptr<D2xx> OpenSystemDriver()
{
    if (std::unique_ptr<VendorD2xx> vendor = VendorD2xx::Load()) return vendor;
    return std::make_unique<LibFtdiD2xx>();
}

} // namespace updater
