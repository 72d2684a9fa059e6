#include "advice/BoxAdvice.h"

#include <algorithm>
#include <cstdio>

namespace updater
{

namespace
{

std::string Hex4(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? ", then " : ", ") + names[i];
    return text;
}

} // namespace

std::string WhyNotOpened(const SeenDevice& seen)
{
    switch (seen.access)
    {
    case DeviceAccess::PermissionDenied:
        return "permission denied: this user may not use the box. Install the updater package, "
               "or just its udev rule 70-talvora-updater.rules, which gives the boxes to the "
               "logged-in user; then unplug the box and plug it in again.";
    case DeviceAccess::KernelDriver:
        return "busy: the kernel's serial driver " + seen.kernelDriver +
               (seen.serialPort.empty() ? "" : " (" + seen.serialPort + ")") +
               " holds it. The vendor's D2XX library cannot open a box that " + seen.kernelDriver +
               " holds and libftdi1, which detaches it, could not open it either: close any "
               "program using the serial port, or unload the driver (sudo rmmod " +
               seen.kernelDriver + "), and start Updater again.";
    case DeviceAccess::Busy:
        return "busy: another program has the box open. Close that program and start Updater "
               "again.";
    case DeviceAccess::Failed:
        return "it could not be opened (" + seen.detail +
               "). Unplug the box, plug it in again and start Updater again.";
    case DeviceAccess::Openable:
        break;
    }
    return "it can be opened now: it was probably plugged in or released while Updater "
           "started. Start Updater again.";
}

std::string SkippedBoxLines(const BoxLink& link)
{
    std::string lines;
    for (const OpenAttempt& attempt : link.OpenAttempts)
        if (attempt.status == FT_DEVICE_NOT_OPENED)
            lines += std::string(BoxDescription(attempt.kind)) +
                     ": busy, another program has it open; skipped.\n";
    return lines;
}

namespace
{

std::string DeviceLine(const SeenDevice& seen, const BoxLink& link)
{
    std::string line = "- ";
    line += seen.product ? "\"" + *seen.product + "\"" : "product string unreadable";
    line += " (" + Hex4(seen.vendorId) + ":" + Hex4(seen.productId);
    if (!seen.location.empty()) line += ", " + seen.location;
    line += "): ";
    const BoxKind kind = BoxKindOf(seen.product);
    if (kind != BoxKind::None && kind == link.Box)
        line += "opened, but it did not take its settings (see above).";
    else if (kind != BoxKind::None)
        line += WhyNotOpened(seen);
    else if (!seen.product && seen.access == DeviceAccess::PermissionDenied)
        line += "permission denied, so it cannot say what it is. If it is a Talvora interface "
                "box, install the updater package, or just its udev rule "
                "70-talvora-updater.rules, which gives the boxes to the logged-in user; then "
                "unplug the box and plug it in again.";
    else
        line += "not a Talvora interface box.";
    return line + "\n";
}

// The kinds of box some driver found held by another program during the last OpenLink, each
// once, in the order tried.
std::vector<BoxKind> BusyKinds(const BoxLink& link)
{
    std::vector<BoxKind> kinds;
    for (const OpenAttempt& attempt : link.OpenAttempts)
        if (attempt.status == FT_DEVICE_NOT_OPENED && attempt.kind != BoxKind::None &&
            std::find(kinds.begin(), kinds.end(), attempt.kind) == kinds.end())
            kinds.push_back(attempt.kind);
    return kinds;
}

} // namespace

std::string OpenedBoxLine(BoxLink& link)
{
    return std::string(BoxDescription(link.Box)) + " opened with " + link.Driver().Name() + ".";
}

std::string NoBoxDetails(BoxLink& link)
{
    const BusSurvey survey = link.Driver().Survey();
    std::string details;
    if (link.Box != BoxKind::None)
        details += std::string("The ") + BoxDescription(link.Box) + " opened with " +
                   link.Driver().Name() + " but did not take its settings (" +
                   link.LinkStatus.Name() +
                   "): unplug it, plug it in again and start Updater again.\n";

    // The kinds of box a driver found in use by another program that the survey does not show:
    // it may come from another driver (the vendor's library saw the box, libftdi1 looked at the
    // bus), or the driver cannot look. Without this the details would say no box is connected.
    std::vector<BoxKind> busy = BusyKinds(link);
    const auto surveyShows = [&](BoxKind kind)
    {
        return std::any_of(survey.devices.begin(), survey.devices.end(),
                           [&](const SeenDevice& seen) { return BoxKindOf(seen.product) == kind; });
    };
    busy.erase(std::remove_if(busy.begin(), busy.end(), surveyShows), busy.end());

    if (!survey.looked)
        details += "This driver cannot list the USB devices, so nothing more is known.\n";
    else if (!survey.error.empty())
        details += "The USB devices could not be listed (" + survey.error + ").\n";
    else if (survey.devices.empty())
    {
        if (busy.empty()) details += std::string(kNoFtdiDeviceAdvice) + "\n";
    }
    else
    {
        details += "FTDI devices on the USB bus:\n";
        bool anyBox = false;
        for (const SeenDevice& seen : survey.devices)
        {
            details += DeviceLine(seen, link);
            anyBox |= BoxKindOf(seen.product) != BoxKind::None;
        }
        if (!anyBox && busy.empty())
            details += "None of them is a Talvora interface box (\"Talvora Device Programmer\", "
                       "\"Talvora Telemetry Station\" or \"Talvora Serial Link\").\n";
    }
    for (const BoxKind kind : busy)
        details += std::string("Every ") + BoxDescription(kind) +
                   " found is in use by another program (another copy of Updater, perhaps): "
                   "let it finish or close it, and start Updater again.\n";
    const std::vector<std::string> tried = survey.driversTried.empty()
                                               ? std::vector<std::string>{link.Driver().Name()}
                                               : survey.driversTried;
    details += (tried.size() == 1 ? "Driver tried: " : "Drivers tried: ") + Joined(tried) + ".\n";
    return details;
}

} // namespace updater
