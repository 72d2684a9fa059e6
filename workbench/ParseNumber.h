// A whole number on updater-workbench's command line: decimal, or hexadecimal after "0x".
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace updater::workbench
{

// Nothing unless the whole text is such a number and fits in 64 bits.
inline std::optional<std::uint64_t> ParseNumber(const std::string& text)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

} // namespace updater::workbench
