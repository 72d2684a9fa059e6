/*
 * Turns driver status codes and FTDI device release numbers into text for logs and messages.
 * FtStatusName names each D2XX status listed in D2xx.h, and FtdiChipName names the chip for the
 * release numbers it knows.
 */
#include "link/D2xx.h"

namespace updater
{

const char* FtStatusName(FtStatus status)
{
    // The switch has no default, so a value outside 0 to 18 that a backend returns falls through
    // to the catch-all name below.
    switch (status)
    {
    case FT_OK:
        return "FT_OK";
    case FT_INVALID_HANDLE:
        return "FT_INVALID_HANDLE";
    case FT_DEVICE_NOT_FOUND:
        return "FT_DEVICE_NOT_FOUND";
    case FT_DEVICE_NOT_OPENED:
        return "FT_DEVICE_NOT_OPENED";
    case FT_IO_ERROR:
        return "FT_IO_ERROR";
    case FT_INSUFFICIENT_RESOURCES:
        return "FT_INSUFFICIENT_RESOURCES";
    case FT_INVALID_PARAMETER:
        return "FT_INVALID_PARAMETER";
    case FT_INVALID_BAUD_RATE:
        return "FT_INVALID_BAUD_RATE";
    case FT_DEVICE_NOT_OPENED_FOR_ERASE:
        return "FT_DEVICE_NOT_OPENED_FOR_ERASE";
    case FT_DEVICE_NOT_OPENED_FOR_WRITE:
        return "FT_DEVICE_NOT_OPENED_FOR_WRITE";
    case FT_FAILED_TO_WRITE_DEVICE:
        return "FT_FAILED_TO_WRITE_DEVICE";
    case FT_EEPROM_READ_FAILED:
        return "FT_EEPROM_READ_FAILED";
    case FT_EEPROM_WRITE_FAILED:
        return "FT_EEPROM_WRITE_FAILED";
    case FT_EEPROM_ERASE_FAILED:
        return "FT_EEPROM_ERASE_FAILED";
    case FT_EEPROM_NOT_PRESENT:
        return "FT_EEPROM_NOT_PRESENT";
    case FT_EEPROM_NOT_PROGRAMMED:
        return "FT_EEPROM_NOT_PROGRAMMED";
    case FT_INVALID_ARGS:
        return "FT_INVALID_ARGS";
    case FT_NOT_SUPPORTED:
        return "FT_NOT_SUPPORTED";
    case FT_OTHER_ERROR:
        return "FT_OTHER_ERROR";
    }
    // For example, status 19 or 0xFFFFFFFF gives this name rather than an empty string.
    return "FT_UNKNOWN_STATUS";
}

} // namespace updater

namespace updater
{

std::string FtdiChipName(std::uint16_t bcdDevice)
{
    // Only exact values match: 0x0601 is not 0x0600, so it gives an empty name, not "FT232R".
    switch (bcdDevice)
    {
    case 0x0200:
        return "FT232AM";
    case 0x0400:
        return "FT232BM";
    case 0x0500:
        return "FT2232C";
    case 0x0600:
        return "FT232R";
    case 0x0700:
        return "FT2232H";
    case 0x0800:
        return "FT4232H";
    case 0x0900:
        return "FT232H";
    case 0x1000:
        return "FT-X";
    default:
        // An empty name means the chip is not one this program knows.
        return {};
    }
}

} // namespace updater
