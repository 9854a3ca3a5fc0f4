#include "config/ProgramName.h"


namespace telvo::config {

AnsiLetterCase Windows1252LetterCase() {
    AnsiLetterCase letterCase;
    std::array<std::uint8_t, 256>& table = letterCase.Upper;
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 'A');
    // à..þ to À..Þ, except ÷ (0xF7), which is no letter.
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 0x20);
    table[0x9A] = 0x8A;  // š Š
    table[0x9C] = 0x8C;  // œ Œ
    table[0x9E] = 0x8E;  // ž Ž
    table[0xFF] = 0x9F;  // ÿ Ÿ
    return letterCase;
}

namespace {

AnsiLetterCase inForce = Windows1252LetterCase();

}  // namespace

void UseAnsiLetterCase(const AnsiLetterCase& letterCase) { inForce = letterCase; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<std::uint8_t>(a[i]), y = static_cast<std::uint8_t>(b[i]);
        if (inForce.LeadBytes.test(x) || inForce.LeadBytes.test(y)) {
            // A double-byte character: both bytes as they are.
            if (x != y) return false;
            if (++i < a.size() && a[i] != b[i]) return false;
            continue;
        }
        if (inForce.Upper[x] != inForce.Upper[y]) return false;
    }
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
