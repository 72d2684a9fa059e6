// The three interface boxes, by the USB product description each one reports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace updater
{

// AdapterKinds in the system's documents.
enum class BoxKind : std::uint8_t
{
    None,
    DeviceProgrammer,
    TelemetryStation,
    SerialLink,
};
// The three boxes in the order the link tries them.
constexpr std::array<BoxKind, 3> kBoxKinds{BoxKind::DeviceProgrammer, BoxKind::TelemetryStation,
                                           BoxKind::SerialLink};

// The USB product description of a box: "Talvora Device Programmer", ...; "" for None.
const char* BoxDescription(BoxKind kind);
// Its short name for tables and the bench: "Device Programmer", ...; "none" for None.
const char* BoxName(BoxKind kind);
// The kind of box a USB product string names, or None.
BoxKind BoxKindOf(const std::optional<std::string>& product);

} // namespace updater
