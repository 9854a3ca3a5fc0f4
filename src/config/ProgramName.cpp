#include "config/ProgramName.h"

#include <array>
#include <cstdint>

namespace telvo::config {

namespace {

// Upper case of each byte as Windows-1252 text.
constexpr std::array<std::uint8_t, 256> MakeUpperTable() {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 'A');
    // à..þ to À..Þ, except ÷ (0xF7), which is no letter.
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 0x20);
    table[0x9A] = 0x8A;  // š Š
    table[0x9C] = 0x8C;  // œ Œ
    table[0x9E] = 0x8E;  // ž Ž
    table[0xFF] = 0x9F;  // ÿ Ÿ
    return table;
}

constexpr std::array<std::uint8_t, 256> Upper = MakeUpperTable();

std::uint8_t UpperOf(char c) { return Upper[static_cast<std::uint8_t>(c)]; }

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperOf(a[i]) != UpperOf(b[i])) return false;
    return true;
}

bool IsProgramName(std::string_view name) {
    constexpr std::string_view Extension = ".exe";
    if (name.size() <= Extension.size()) return false;
    if (name.find_first_of("\\/") != std::string_view::npos) return false;
    return SameIgnoringCase(name.substr(name.size() - Extension.size()), Extension);
}

std::string_view FileNamePart(std::string_view path) {
    const std::size_t last = path.find_last_of("\\/");
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

}  // namespace telvo::config
