// The profile-file rules read the direct, slow way: every lookup walks the
// 8-bit text from the start, line by line. The reference that the fuzzer
// compares ProfileFile::FindValue against.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

inline std::optional<std::string_view> SlowFindValue(std::string_view text, std::string_view section,
                                                     std::string_view key) {
    const auto isBlank = [](char c) { return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == ' '; };
    const auto trim = [&](std::string_view part) {
        while (!part.empty() && isBlank(part.front())) part.remove_prefix(1);
        while (!part.empty() && isBlank(part.back())) part.remove_suffix(1);
        return part;
    };
    const auto lower = [](std::string_view name) {
        std::string folded(name);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return folded;
    };
    const std::string wantedSection = lower(trim(section));
    const std::string wantedKey = lower(trim(key));

    // Lines before the first head belong to the section without a name; a
    // section counts where its name first appears, and only there.
    std::set<std::string> seen{""};
    bool inWanted = wantedSection.empty();
    std::size_t next = 0;
    while (next < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", next);
        const std::string_view line = text.substr(next, end == std::string_view::npos ? text.size() - next : end - next);
        next = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view trimmed = trim(line);
        if (trimmed.empty()) continue;
        const std::size_t close = trimmed.rfind(']');
        if (trimmed.front() == '[' && close != std::string_view::npos && close > 0) {
            const std::string name = lower(trim(trimmed.substr(1, close - 1)));
            const bool first = seen.insert(name).second;
            inWanted = first && name == wantedSection;
            continue;
        }
        if (!inWanted) continue;
        const std::size_t equals = line.find('=');
        const std::string_view name = trim(line.substr(0, equals));
        if (name.empty() || lower(name) != wantedKey) continue;
        if (equals == std::string_view::npos) return std::nullopt;
        return line.substr(equals + 1);
    }
    return std::nullopt;
}
