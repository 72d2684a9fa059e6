// The vendor library's device list: the FTDI devices it sees, with their chip, serial number
// and description, and whether another process has them open.
#include "link/VendorD2xx.h"

#include "link/VendorFunctions.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace updater
{

namespace
{

constexpr std::uint32_t kFlagOpened = 1; // FT_FLAGS_OPENED: another process has it open

// The chip of an FT_DEVICE type number.
std::string ChipOfType(std::uint32_t type)
{
    static const char* const names[] = {"FT232BM", "FT232AM", "FT100AX", "",       "FT2232C",
                                        "FT232R",  "FT2232H", "FT4232H", "FT232H", "FT-X"};
    return type < std::size(names) ? names[type] : "";
}

} // namespace

BusSurvey VendorD2xx::Survey()
{
    BusSurvey survey;
    if (api_->createDeviceInfoList == nullptr || api_->getDeviceInfoDetail == nullptr)
        return survey;
    survey.looked = true;
    std::uint32_t count = 0;
    if (const FtStatus status = api_->createDeviceInfoList(&count); status != FT_OK)
    {
        survey.error = FtStatusName(status);
        return survey;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t flags = 0, type = 0, id = 0, locationId = 0;
        char number[16] = {}, product[64] = {};
        void* handle = nullptr;
        if (api_->getDeviceInfoDetail(i, &flags, &type, &id, &locationId, number, product,
                                      &handle) != FT_OK ||
            (id >> 16) != kFtdiUsbVendorId)
            continue;
        SeenDevice seen;
        seen.productId = static_cast<std::uint16_t>(id & 0xFFFF);
        char location[32];
        std::snprintf(location, sizeof location, "location 0x%x", locationId);
        seen.location = location;
        seen.product = std::string(product, strnlen(product, sizeof product));
        seen.serial = std::string(number, strnlen(number, sizeof number));
        seen.chip = ChipOfType(type);
        seen.access = (flags & kFlagOpened) ? DeviceAccess::Busy : DeviceAccess::Openable;
        survey.devices.push_back(std::move(seen));
    }
    return survey;
}

} // namespace updater
