#include "config/ProfileFile.h"

#include <initializer_list>
#include <utility>

namespace {

// Blanks as the profile-file rules count them: tab, line feed, vertical tab,
// form feed, carriage return, space, and ^Z (an old end-of-file mark).
bool IsBlank(char c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == ' ';
}

// GetPrivateProfileStringA delivers at most this many characters.
constexpr std::size_t MaxPlatformValueLength = 1023;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// One character of a file with a byte-order mark as 8-bit text: the
// characters 0..255 keep their code, all others become "?".
void AppendCharacter(std::string& out, std::uint32_t code) {
    out.push_back(code <= 0xff ? static_cast<char>(static_cast<unsigned char>(code)) : '?');
}

std::string FromUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        std::uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1fu) : length == 3 ? (lead & 0x0fu) : (lead & 0x07u);
        bool valid = length != 0 && i + static_cast<std::size_t>(length) <= bytes.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3fu);
        }
        if (!valid) {
            out.push_back('?');
            ++i;
            continue;
        }
        AppendCharacter(out, code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        // A surrogate pair is one character, and never below 256.
        if (unit >= 0xd800 && unit <= 0xdbff && i + 3 < bytes.size()) {
            const std::uint32_t low = unitAt(i + 2);
            if (low >= 0xdc00 && low <= 0xdfff) i += 2;
        }
        AppendCharacter(out, unit);
    }
    return out;
}

bool StartsWithBytes(std::string_view text, std::initializer_list<unsigned char> mark) {
    if (text.size() < mark.size()) return false;
    std::size_t i = 0;
    for (const unsigned char byte : mark)
        if (static_cast<unsigned char>(text[i++]) != byte) return false;
    return true;
}

std::string AsEightBitText(std::string contents) {
    const std::string_view bytes(contents);
    if (StartsWithBytes(bytes, {0xef, 0xbb, 0xbf})) return FromUtf8(bytes.substr(3));
    if (StartsWithBytes(bytes, {0xff, 0xfe})) return FromUtf16(bytes.substr(2), false);
    if (StartsWithBytes(bytes, {0xfe, 0xff})) return FromUtf16(bytes.substr(2), true);
    return contents;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ProfileFile::ProfileFile(std::string contents) : text_(AsEightBitText(std::move(contents))) { Parse(); }

void ProfileFile::Parse() {
    // Lines before the first section head belong to a section without a name,
    // which also hides any later "[]".
    sectionByName_.emplace(std::string(), 0);
    sections_.push_back({0, 0});
    if (text_.size() >= NoValue) text_.clear();
    const std::string_view text(text_);
    // One key per line at most: reserving once spares copies of a large array.
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    keys_.reserve(lines);
    bool inIgnoredSection = false;  // in a repeated section
    std::size_t next = 0;
    while (next < text.size()) {
        std::size_t begin = next;
        std::size_t end = begin;
        while (end < text.size() && !IsLineBreak(text[end])) ++end;
        next = end;
        while (next < text.size() && IsLineBreak(text[next])) ++next;

        while (begin < end && IsBlank(text[begin])) ++begin;
        std::size_t trimmedEnd = end;
        while (trimmedEnd > begin && IsBlank(text[trimmedEnd - 1])) --trimmedEnd;
        if (begin == trimmedEnd) continue;

        if (text[begin] == '[') {
            const std::size_t close = text.substr(begin, trimmedEnd - begin).rfind(']');
            if (close != std::string_view::npos && close > 0) {
                const std::string_view name = TrimBlanks(text.substr(begin + 1, close - 1));
                const auto [place, added] = sectionByName_.try_emplace(LowerAscii(name), sections_.size());
                inIgnoredSection = !added;
                if (added) sections_.push_back({keys_.size(), 0});
                continue;
            }
        }
        if (inIgnoredSection) continue;

        const std::size_t equals = text.substr(begin, end - begin).find('=');
        auto place = [](std::size_t at) { return static_cast<std::uint32_t>(at); };
        Key key{};
        if (equals == std::string_view::npos) {
            key = {place(begin), place(trimmedEnd - begin), NoValue, 0};
        } else {
            std::size_t nameEnd = begin + equals;
            while (nameEnd > begin && IsBlank(text[nameEnd - 1])) --nameEnd;
            const std::size_t valueBegin = begin + equals + 1;
            key = {place(begin), place(nameEnd - begin), place(valueBegin), place(end - valueBegin)};
        }
        if (key.NameLength == 0) continue;
        keys_.push_back(key);
        ++sections_.back().KeyCount;
    }
}

std::optional<std::string_view> ProfileFile::FindValue(std::string_view section, std::string_view key) const {
    const auto found = sectionByName_.find(LowerAscii(TrimBlanks(section)));
    if (found == sectionByName_.end()) return std::nullopt;
    key = TrimBlanks(key);
    const Section& s = sections_[found->second];
    for (std::size_t i = s.FirstKey; i < s.FirstKey + s.KeyCount; ++i) {
        const Key& k = keys_[i];
        if (!EqualIgnoringCase(Text(k.NameBegin, k.NameLength), key)) continue;
        if (k.ValueBegin == NoValue) return std::nullopt;
        return Text(k.ValueBegin, k.ValueLength);
    }
    return std::nullopt;
}

std::string ProfileFile::ReadText(std::string_view section, std::string_view key,
                                  std::string_view defaultText) const {
    const std::optional<std::string_view> value = FindValue(section, key);
    return std::string(value ? *value : defaultText);
}

std::string ProfileFile::ReadNumberText(std::string_view section, std::string_view key) const {
    const std::string_view value = TrimBlanks(FindValue(section, key).value_or(std::string_view()));
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (!quoted) return std::string(value.substr(0, MaxPlatformValueLength));
    // The closing quote is dropped as the last character delivered, as long
    // as it would have fit with the terminating zero: a quoted value of
    // exactly 1023 characters loses its last one.
    const std::string_view inner = value.substr(1);
    std::string text(inner.substr(0, MaxPlatformValueLength));
    if (inner.size() <= MaxPlatformValueLength + 1) text.pop_back();
    return text;
}

std::int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t defaultValue) const {
    std::string text = ReadNumberText(section, key);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, "$");
    return ParseInteger(text).value_or(defaultValue);
}

bool ProfileFile::ReadYesNo(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return std::nullopt;

    std::uint64_t value = 0;
    if (text[i] == '$') {
        if (++i == text.size()) return std::nullopt;
        for (; i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xffffffffu) return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    if (i == text.size()) return std::nullopt;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > limit) return std::nullopt;
    }
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
}
