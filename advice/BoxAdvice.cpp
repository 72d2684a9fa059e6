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

// "a", "a, then b", "a, b, then c": the names as they are, the joins in the user's language.
ComposedText Joined(const std::vector<std::string>& names)
{
    if (names.empty()) return {};
    ComposedText joined = ComposedText::Verbatim(names.back());
    for (std::size_t i = names.size() - 1; i-- > 0;)
        joined = ComposedText(i + 2 == names.size() ? UPDATER_TEXT("Advice", "%1, then %2")
                                                    : UPDATER_TEXT("Advice", "%1, %2"))
                     .Arg(names[i])
                     .Arg(std::move(joined));
    return joined;
}

} // namespace

ComposedText WhyNotOpened(const SeenDevice& seen)
{
    switch (seen.access)
    {
    case DeviceAccess::PermissionDenied:
        return ComposedText(UPDATER_TEXT(
            "Advice",
            "permission denied: this user may not use the box. Install the updater package, or "
            "just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in "
            "user; then unplug the box and plug it in again."));
    case DeviceAccess::KernelDriver:
        if (seen.serialPort.empty())
            return ComposedText(
                       UPDATER_TEXT("Advice",
                                    "busy: the kernel's serial driver %1 holds it. The vendor's "
                                    "D2XX library cannot open a box that %1 holds and libftdi1, "
                                    "which detaches it, could not open it either: close any "
                                    "program using the serial port, or unload the driver (sudo "
                                    "rmmod %1), and start Updater again."))
                .Arg(seen.kernelDriver);
        return ComposedText(UPDATER_TEXT("Advice",
                                         "busy: the kernel's serial driver %1 (%2) holds it. The "
                                         "vendor's D2XX library cannot open a box that %1 holds "
                                         "and libftdi1, which detaches it, could not open it "
                                         "either: close any program using the serial port, or "
                                         "unload the driver (sudo rmmod %1), and start Updater "
                                         "again."))
            .Arg(seen.kernelDriver)
            .Arg(seen.serialPort);
    case DeviceAccess::Busy:
        return ComposedText(UPDATER_TEXT("Advice", "busy: another program has the box open. Close "
                                                   "that program and start Updater again."));
    case DeviceAccess::Failed:
        return ComposedText(UPDATER_TEXT("Advice", "it could not be opened (%1). Unplug the box, "
                                                   "plug it in again and start Updater again."))
            .Arg(seen.detail);
    case DeviceAccess::Openable:
        break;
    }
    return ComposedText(UPDATER_TEXT("Advice", "it can be opened now: it was probably plugged in "
                                               "or released while Updater started. Start Updater "
                                               "again."));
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

ComposedText DeviceLine(const SeenDevice& seen, const BoxLink& link)
{
    std::string where = Hex4(seen.vendorId) + ":" + Hex4(seen.productId);
    if (!seen.location.empty()) where += ", " + seen.location;
    ComposedText why;
    const BoxKind kind = BoxKindOf(seen.product);
    if (kind != BoxKind::None && kind == link.Box)
        why = ComposedText(
            UPDATER_TEXT("Advice", "opened, but it did not take its settings (see above)."));
    else if (kind != BoxKind::None)
        why = WhyNotOpened(seen);
    else if (!seen.product && seen.access == DeviceAccess::PermissionDenied)
        why = ComposedText(UPDATER_TEXT(
            "Advice", "permission denied, so it cannot say what it is. If it is a Talvora "
                      "interface box, install the updater package, or just its udev rule "
                      "70-talvora-updater.rules, which gives the boxes to the logged-in user; "
                      "then unplug the box and plug it in again."));
    else
        why = ComposedText(UPDATER_TEXT("Advice", "not a Talvora interface box."));
    if (!seen.product)
        return ComposedText(UPDATER_TEXT("Advice", "- product string unreadable (%1): %2"))
            .Arg(where)
            .Arg(std::move(why));
    return ComposedText(UPDATER_TEXT("Advice", "- \"%1\" (%2): %3"))
        .Arg(*seen.product)
        .Arg(where)
        .Arg(std::move(why));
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

TextLines NoBoxDetails(BoxLink& link)
{
    const BusSurvey survey = link.Driver().Survey();
    TextLines details;
    if (link.Box != BoxKind::None)
        details.push_back(
            ComposedText(UPDATER_TEXT("Advice", "The %1 opened with %2 but did not take its "
                                                "settings (%3): unplug it, plug it in again "
                                                "and start Updater again."))
                .Arg(std::string(BoxDescription(link.Box)))
                .Arg(link.Driver().Name())
                .Arg(link.LinkStatus.Name()));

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
        details.push_back(ComposedText(UPDATER_TEXT(
            "Advice", "This driver cannot list the USB devices, so nothing more is known.")));
    else if (!survey.error.empty())
        details.push_back(
            ComposedText(UPDATER_TEXT("Advice", "The USB devices could not be listed (%1)."))
                .Arg(survey.error));
    else if (survey.devices.empty())
    {
        if (busy.empty()) details.push_back(ComposedText(kNoFtdiDeviceAdvice));
    }
    else
    {
        details.push_back(ComposedText(UPDATER_TEXT("Advice", "FTDI devices on the USB bus:")));
        bool anyBox = false;
        for (const SeenDevice& seen : survey.devices)
        {
            details.push_back(DeviceLine(seen, link));
            anyBox |= BoxKindOf(seen.product) != BoxKind::None;
        }
        if (!anyBox && busy.empty())
            details.push_back(ComposedText(UPDATER_TEXT(
                "Advice", "None of them is a Talvora interface box (\"Talvora Device "
                          "Programmer\", \"Talvora Telemetry Station\" or \"Talvora Serial "
                          "Link\").")));
    }
    for (const BoxKind kind : busy)
        details.push_back(
            ComposedText(UPDATER_TEXT("Advice", "Every %1 found is in use by another program "
                                                "(another copy of Updater, perhaps): let it "
                                                "finish or close it, and start Updater "
                                                "again."))
                .Arg(std::string(BoxDescription(kind))));
    const std::vector<std::string> tried = survey.driversTried.empty()
                                               ? std::vector<std::string>{link.Driver().Name()}
                                               : survey.driversTried;
    details.push_back(ComposedText(tried.size() == 1 ? UPDATER_TEXT("Advice", "Driver tried: %1.")
                                                     : UPDATER_TEXT("Advice", "Drivers tried: %1."))
                          .Arg(Joined(tried)));
    return details;
}

} // namespace updater
