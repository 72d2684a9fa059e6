// The texts of the message boxes shown while a device is found or flashed. Several carry two
// spaces after an exclamation mark; that is part of the text.
#pragma once

namespace updater::msg
{

constexpr const char* kWriteFailureTitle = "Write Failure!";
constexpr const char* kReadFailureTitle = "Read Failure!";
constexpr const char* kUpdateFailureTitle = "Update Failure!";
constexpr const char* kCommunicationFailureTitle = "Communication Failure!";

constexpr const char* kCheckConnection = "Check TPR/Telemetry Station for proper connection.";
constexpr const char* kCannotBeFlashed = "This device can not be flashed!";
constexpr const char* kLoaderWriteError =
    "Device write error!  Device can not be flashed - data is corrupted!";
constexpr const char* kWriteError = "Device write error!  Data is corrupted!";
constexpr const char* kVerifyError = "Device verify error!  Data is corrupted!";
// Shown when a built-in image no longer matches the digest recorded when the program was built.
constexpr const char* kDamagedProgram =
    "The firmware built into this program is damaged!  Install the program again.";
constexpr const char* kCommunicationError = "Device communication error - Corruption possible!";

// Start-up without an interface box.
constexpr const char* kHardwareNotPresentTitle = "Hardware Not Present";
constexpr const char* kHardwareNotPresent = "Serial Link, TPR, or Telemetry Station not found!";

// "Find Device": its refusals, by title and text.
constexpr const char* kUsbErrorTitle = "USB Error";
constexpr const char* kUsbConnectionFailure = "USB Connection Failure!";
constexpr const char* kCheckDeviceTitle = "Check Device";
constexpr const char* kNoDeviceDetected = "No device detected!";
constexpr const char* kReadErrorTitle = "Read Error";
constexpr const char* kErrorReadingDevice = "Error reading device!";
constexpr const char* kCpuErrorTitle = "CPU Error!";
constexpr const char* kNoFlashableCpu = "This device does not have a flashable CPU!";
constexpr const char* kRfFirmwareFailureTitle = "RF Firmware Failure!";
constexpr const char* kRfFirmwareUpgrade = "This device requires v3.x RF firmware upgrade!";
constexpr const char* kNotSupportedTitle = "Device not supported!";
constexpr const char* kNotSupported = "Device not currently supported for upgrading!";

// The end of a flash that went through.
constexpr const char* kFlashComplete = "Flash Complete!";

} // namespace updater::msg
