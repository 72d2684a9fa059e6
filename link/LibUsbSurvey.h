// The USB bus as libusb sees it, for the libftdi1 backend (Linux): the one platform-only part
// of the survey, kept out of the platform-neutral BusSurvey.h and D2xx.h.
#pragma once

#include "link/BusSurvey.h"

namespace updater
{

// The FTDI devices on the USB bus as libusb sees them. Each device is opened, its interface
// claimed and released again, and nothing else is done to it: no kernel driver is detached.
BusSurvey SurveyUsbBus();

} // namespace updater
