#include "link/SystemDriver.h"

#include "link/DriverChoice.h"
#include "link/LibFtdiD2xx.h"
#include "link/VendorD2xx.h"

namespace updater
{

std::unique_ptr<D2xx> OpenSystemDriver()
{
    std::vector<std::unique_ptr<D2xx>> drivers;
    if (std::unique_ptr<VendorD2xx> vendor = VendorD2xx::Load())
        drivers.push_back(std::move(vendor));
    drivers.push_back(std::make_unique<LibFtdiD2xx>());
    return std::make_unique<DriverChoice>(std::move(drivers));
}

} // namespace updater
