// The decimal integer that both of the program's integer readers start from:
// the spin edit's text and the settings file's numbers. A leaf of its own, so
// that the widget library (which includes nothing of the program) and the
// settings reader share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace telvo::text {

// The whole text as a 32-bit integer: spaces in front, an optional "+" or
// "-", then decimal digits and nothing after them, within
// -2147483648..2147483647. Anything else (the empty text, a blank after the
// digits, a lone sign) is no integer.
inline std::optional<std::int32_t> ParseDecimalInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return std::nullopt;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > limit) return std::nullopt;
    }
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
}

}  // namespace telvo::text
