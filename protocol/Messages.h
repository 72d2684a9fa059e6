// The texts of the message boxes shown while a device is found or flashed. Several carry two
// spaces after an exclamation mark; that is part of the text.
#pragma once

#include "texts/Translatable.h"

namespace updater::msg
{

constexpr const char* kWriteFailureTitle = UPDATER_TEXT("Message", "Write Failure!");
constexpr const char* kReadFailureTitle = UPDATER_TEXT("Message", "Read Failure!");
constexpr const char* kUpdateFailureTitle = UPDATER_TEXT("Message", "Update Failure!");
constexpr const char* kCommunicationFailureTitle =
    UPDATER_TEXT("Message", "Communication Failure!");

constexpr const char* kCheckConnection =
    UPDATER_TEXT("Message", "Check TPR/Telemetry Station for proper connection.");
constexpr const char* kCannotBeFlashed = UPDATER_TEXT("Message", "This device can not be flashed!");
constexpr const char* kLoaderWriteError =
    UPDATER_TEXT("Message", "Device write error!  Device can not be flashed - data is corrupted!");
constexpr const char* kWriteError =
    UPDATER_TEXT("Message", "Device write error!  Data is corrupted!");
constexpr const char* kVerifyError =
    UPDATER_TEXT("Message", "Device verify error!  Data is corrupted!");
// Shown when a built-in image no longer matches the digest recorded when the program was built.
constexpr const char* kDamagedProgram = UPDATER_TEXT(
    "Message", "The firmware built into this program is damaged!  Install the program again.");
constexpr const char* kCommunicationError =
    UPDATER_TEXT("Message", "Device communication error - Corruption possible!");

// Start-up without an interface box.
constexpr const char* kHardwareNotPresentTitle = UPDATER_TEXT("Message", "Hardware Not Present");
constexpr const char* kHardwareNotPresent =
    UPDATER_TEXT("Message", "Serial Link, TPR, or Telemetry Station not found!");

// "Find Device": its refusals, by title and text.
constexpr const char* kUsbErrorTitle = UPDATER_TEXT("Message", "USB Error");
constexpr const char* kUsbConnectionFailure = UPDATER_TEXT("Message", "USB Connection Failure!");
constexpr const char* kCheckDeviceTitle = UPDATER_TEXT("Message", "Check Device");
constexpr const char* kNoDeviceDetected = UPDATER_TEXT("Message", "No device detected!");
constexpr const char* kReadErrorTitle = UPDATER_TEXT("Message", "Read Error");
constexpr const char* kErrorReadingDevice = UPDATER_TEXT("Message", "Error reading device!");
constexpr const char* kCpuErrorTitle = UPDATER_TEXT("Message", "CPU Error!");
constexpr const char* kNoFlashableCpu =
    UPDATER_TEXT("Message", "This device does not have a flashable CPU!");
constexpr const char* kRfFirmwareFailureTitle = UPDATER_TEXT("Message", "RF Firmware Failure!");
constexpr const char* kRfFirmwareUpgrade =
    UPDATER_TEXT("Message", "This device requires v3.x RF firmware upgrade!");
constexpr const char* kNotSupportedTitle = UPDATER_TEXT("Message", "Device not supported!");
constexpr const char* kNotSupported =
    UPDATER_TEXT("Message", "Device not currently supported for upgrading!");

// The end of a flash that went through.
constexpr const char* kFlashComplete = UPDATER_TEXT("Status", "Flash Complete!");

} // namespace updater::msg
