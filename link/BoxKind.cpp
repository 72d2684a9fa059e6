/*
 * Maps each interface box kind to the USB product description it reports and to a short name, and
 * maps a product string back to a kind by exact, case-sensitive comparison with each description.
 */
#include "link/BoxKind.h"

namespace updater
{

const char* BoxDescription(BoxKind kind)
{
    switch (kind)
    {
    case BoxKind::DeviceProgrammer:
        return "Talvora Device Programmer";
    case BoxKind::TelemetryStation:
        return "Talvora Telemetry Station";
    case BoxKind::SerialLink:
        return "Talvora Serial Link";
    case BoxKind::None:
        break;
    }
    // Reached only for None, which breaks out of the switch.
    return "";
}

const char* BoxName(BoxKind kind)
{
    switch (kind)
    {
    case BoxKind::DeviceProgrammer:
        return "Device Programmer";
    case BoxKind::TelemetryStation:
        return "Telemetry Station";
    case BoxKind::SerialLink:
        return "Serial Link";
    case BoxKind::None:
        break;
    }
    return "none";
}

BoxKind BoxKindOf(const std::optional<std::string>& product)
{
    // Only the three kinds in kBoxKinds are compared, so a null product, an empty string or any
    // other text gives None.
    for (const BoxKind kind : kBoxKinds)
        if (product && *product == BoxDescription(kind)) return kind;
    return BoxKind::None;
}

} // namespace updater
