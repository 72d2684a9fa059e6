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

} // namespace updater::msg
