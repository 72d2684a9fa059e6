// updater-cli list: every FTDI device on the bus, which box it is and whether it opens.
#include "advice/BoxAdvice.h"
#include "cli/CommandSession.h"

namespace updater::cli
{

namespace
{
// These words match the keys of the --box option in Options.cpp, so the listed hint can be pasted
// back as an option; a kind without a word gives an empty string.
const char* BoxKeyword(BoxKind kind)
{
    switch (kind)
    {
    case BoxKind::DeviceProgrammer:
        return "programmer";
    case BoxKind::TelemetryStation:
        return "telemetry";
    case BoxKind::SerialLink:
        return "serial";
    default:
        return "";
    }
}
} // namespace

int Session::List()
{
    const BusSurvey survey = link_.Driver().Survey();
    bool anyOpens = false;
    // Each failure gets a message, but the loop below still lists whatever devices the survey
    // returned.
    if (!survey.looked)
        out_.Error("The driver " + link_.Driver().Name() + " cannot list the USB devices.");
    else if (!survey.error.empty())
        out_.Error("The USB devices could not be listed (" + survey.error + ").");
    else if (survey.devices.empty())
        out_.Error(kNoFtdiDeviceAdvice);
    for (const SeenDevice& seen : survey.devices)
    {
        const BoxKind kind = BoxKindOf(seen.product);
        const bool opens = seen.access == DeviceAccess::Openable;
        // Only a known box kind that opens counts, so an openable FTDI device that is no Talvora
        // box still leads to kExitNoBox.
        anyOpens |= kind != BoxKind::None && opens;
        char ids[16];
        // With vendor 0x403 and product 0x6001, for example, ids reads "0403:6001".
        std::snprintf(ids, sizeof ids, "%04x:%04x", seen.vendorId, seen.productId);
        std::string line =
            "- " + (seen.product ? "\"" + *seen.product + "\"" : "(no product string)");
        line += std::string(" (") + ids + (seen.location.empty() ? "" : ", " + seen.location) + ")";
        line += ", serial " + (seen.serial.empty() ? std::string("unknown") : seen.serial);
        line += ", chip " + (seen.chip.empty() ? std::string("unknown") : seen.chip) + ": ";
        // The reason is looked up only for a device that does not open; otherwise it stays empty
        // in both the text line and the JSON event.
        const std::string why = opens ? "" : WhyNotOpened(seen).English();
        if (kind == BoxKind::None)
            line += "not a Talvora interface box.";
        else
            line += std::string(BoxDescription(kind)) + " (--box " + BoxKeyword(kind) +
                    "): " + (opens ? "opens." : why);
        out_.Info(line);
        out_.Event({{"event", "usb device"},
                    {"product", seen.product ? Json(*seen.product) : Json()},
                    {"serial", seen.serial},
                    {"chip", seen.chip},
                    {"usb_id", ids},
                    {"location", seen.location},
                    {"box", kind == BoxKind::None ? Json() : Json(BoxKeyword(kind))},
                    {"opens", opens},
                    {"why", why}});
    }
    const int code = anyOpens ? kExitOk : kExitNoBox;
    // Quiet mode hides the Info lines above, so it prints a single result line instead; JSON
    // output carries the result event below.
    if (out_.quiet && !out_.json)
        out_.Result(anyOpens ? "A Talvora interface box opens."
                             : "No Talvora interface box opens.");
    out_.Event(
        {{"event", "result"}, {"result", anyOpens ? "box opens" : "no box"}, {"exit", code}});
    return code;
}

} // namespace updater::cli
