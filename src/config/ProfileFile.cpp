#include "config/ProfileFile.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "text/DecimalInteger.h"

namespace telvo::config {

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

constexpr char16_t ReplacementCharacter = 0xfffd;

void AppendCodePoint(std::u16string& out, std::uint32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xd800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
    }
}

// The length of the well-formed UTF-8 sequence at bytes[i], or 0: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (i + length > bytes.size() || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(k) & 0xc0) != 0x80) return 0;
    return length;
}

// UTF-8 as UTF-16; a byte that starts no well-formed sequence becomes the
// replacement character.
std::u16string FromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            out.push_back(ReplacementCharacter);
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1fu) : length == 3 ? (lead & 0x0fu) : (lead & 0x07u);
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3fu);
        AppendCodePoint(out, code);
        i += length;
    }
    return out;
}

// The place of the first byte at or after from that is not ASCII, eight
// bytes at a time: most settings files are ASCII throughout.
std::size_t NextNonAscii(std::string_view bytes, std::size_t from) {
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    while (from + 8 <= bytes.size()) {
        std::uint64_t chunk;
        std::memcpy(&chunk, bytes.data() + from, 8);
        if (chunk & HighBits) break;
        from += 8;
    }
    while (from < bytes.size() && static_cast<unsigned char>(bytes[from]) < 0x80) ++from;
    return from;
}

std::u16string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first)));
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

std::string AsEightBitText(std::string contents, const AnsiFromUtf16& toAnsi) {
    const std::string_view bytes(contents);
    if (StartsWithBytes(bytes, {0xef, 0xbb, 0xbf})) return toAnsi(FromUtf8(bytes.substr(3)));
    if (StartsWithBytes(bytes, {0xff, 0xfe})) return toAnsi(FromUtf16(bytes.substr(2), false));
    if (StartsWithBytes(bytes, {0xfe, 0xff})) return toAnsi(FromUtf16(bytes.substr(2), true));
    if (ReadsAsUtf8(bytes)) return toAnsi(FromUtf8(bytes));
    return contents;
}

// A value as the platform's reader means it: blanks at its ends dropped,
// then one pair of enclosing matching quotes, if it has two characters at
// least.
std::string_view PlatformMeaning(std::string_view value) {
    value = TrimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string Latin1FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A surrogate pair is one character, and never below 256.
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff)
            ++i;
        out.push_back(unit <= 0xff ? static_cast<char>(static_cast<unsigned char>(unit)) : '?');
    }
    return out;
}

bool ReadsAsUtf8(std::string_view bytes) {
    std::size_t i = NextNonAscii(bytes, 0);
    if (i == bytes.size()) return false;
    while (i < bytes.size()) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        i = NextNonAscii(bytes, i + length);
    }
    return true;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
            code = 0x10000 + ((code - 0xd800) << 10) + (text[++i] - 0xdc00u);
        } else if (code >= 0xd800 && code <= 0xdfff) {
            code = ReplacementCharacter;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
        }
    }
    return out;
}

bool ValueNeedsQuotes(std::string_view value) { return PlatformMeaning(value).size() != value.size(); }

ProfileFile::ProfileFile(std::string contents, const AnsiFromUtf16& toAnsi)
    : text_(AsEightBitText(std::move(contents), toAnsi)) {
    Parse();
}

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
    return std::string(value ? PlatformMeaning(*value) : defaultText);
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
    return ParseProfileInteger(text).value_or(defaultValue);
}

bool ProfileFile::ReadYesNo(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size() || text[i] != '$') return text::ParseDecimalInteger(text);
    if (++i == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xffffffffu) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace telvo::config
