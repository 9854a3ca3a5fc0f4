#include "config/ProfileFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "text/DecimalInteger.h"
#include "text/HexDigit.h"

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

constexpr char16_t ReplacementCharacter = 0xfffd;

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

std::uint32_t CodePointOfPair(std::uint32_t high, std::uint32_t low) {
    return 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00);
}

// The UTF-8 of code into out; its length.
std::size_t EncodeUtf8(std::uint32_t code, char out[4]) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xc0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3f));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xe0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out[2] = static_cast<char>(0x80 | (code & 0x3f));
        return 3;
    }
    out[0] = static_cast<char>(0xf0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out[3] = static_cast<char>(0x80 | (code & 0x3f));
    return 4;
}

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

// The conversions reserve room for the longest text their input can give;
// when a quarter of it or more is left over (a character of two bytes or more
// in the file becomes one), the text moves into a string of its own size.
void GiveBackUnusedRoom(std::string& text) {
    if (text.size() < text.capacity() / 4 * 3) text.shrink_to_fit();
}

// Unicode text reaches toAnsi in pieces of about this many UTF-16 units,
// each ending between two characters, so that the whole file never exists
// as UTF-16 (twice its size for UTF-8 that is mostly ASCII).
constexpr std::size_t PieceUnits = 1u << 16;

// UTF-8 as 8-bit text through toAnsi; a byte that starts no well-formed
// sequence becomes the replacement character.
std::string EightBitFromUtf8(std::string_view bytes, const AnsiFromUtf16& toAnsi) {
    std::string out;
    out.reserve(bytes.size());  // two bytes at most for a character of two or more
    std::u16string piece;
    piece.reserve(PieceUnits + 2);
    std::size_t i = 0;
    while (i < bytes.size()) {
        piece.clear();
        while (i < bytes.size() && piece.size() < PieceUnits) {
            const std::size_t length = Utf8SequenceLength(bytes, i);
            if (length == 0) {
                piece.push_back(ReplacementCharacter);
                ++i;
                continue;
            }
            const auto lead = static_cast<unsigned char>(bytes[i]);
            std::uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1fu) : length == 3 ? (lead & 0x0fu) : (lead & 0x07u);
            for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3fu);
            AppendCodePoint(piece, code);
            i += length;
        }
        out += toAnsi(piece);
    }
    GiveBackUnusedRoom(out);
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

// UTF-16 as 8-bit text through toAnsi, in pieces that never part a high
// surrogate from the unit after it.
std::string EightBitFromUtf16(std::string_view bytes, bool bigEndian, const AnsiFromUtf16& toAnsi) {
    std::string out;
    out.reserve(bytes.size());  // two bytes at most for a unit of two
    std::u16string piece;
    piece.reserve(PieceUnits + 2);
    std::size_t i = 0;
    const auto unit = [&] {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        i += 2;
        return static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    };
    while (i + 1 < bytes.size()) {
        piece.clear();
        while (i + 1 < bytes.size() && piece.size() < PieceUnits) piece.push_back(unit());
        if (IsHighSurrogate(piece.back()) && i + 1 < bytes.size()) piece.push_back(unit());
        out += toAnsi(piece);
    }
    GiveBackUnusedRoom(out);
    return out;
}

bool StartsWithBytes(std::string_view text, std::initializer_list<unsigned char> mark) {
    if (text.size() < mark.size()) return false;
    std::size_t i = 0;
    for (const unsigned char byte : mark)
        if (static_cast<unsigned char>(text[i++]) != byte) return false;
    return true;
}

// The 8-bit text of a file that is Unicode text; none for a file that is
// 8-bit text already.
std::optional<std::string> ConvertedText(std::string_view bytes, const AnsiFromUtf16& toAnsi) {
    if (StartsWithBytes(bytes, {0xef, 0xbb, 0xbf})) return EightBitFromUtf8(bytes.substr(3), toAnsi);
    if (StartsWithBytes(bytes, {0xff, 0xfe})) return EightBitFromUtf16(bytes.substr(2), false, toAnsi);
    if (StartsWithBytes(bytes, {0xfe, 0xff})) return EightBitFromUtf16(bytes.substr(2), true, toAnsi);
    if (ReadsAsUtf8(bytes)) return EightBitFromUtf8(bytes, toAnsi);
    return std::nullopt;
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

// Marks of places in the text, one bit per byte.
constexpr std::size_t BitsPerWord = 64;

void SetBit(std::vector<std::uint64_t>& bits, std::size_t place) {
    bits[place / BitsPerWord] |= std::uint64_t{1} << (place % BitsPerWord);
}

// The first marked place at or after from; there must be one.
std::size_t NextBit(const std::vector<std::uint64_t>& bits, std::size_t from) {
    std::size_t word = from / BitsPerWord;
    std::uint64_t marks = bits[word] & (~std::uint64_t{0} << (from % BitsPerWord));
    while (marks == 0) marks = bits[++word];
    return word * BitsPerWord + static_cast<std::size_t>(std::countr_zero(marks));
}

// A slot of the section table: the place of the name's first character plus
// one in the low bits, the high bits of the name's hash above them, so that
// most slots holding another name are passed without a look at the text.
// A text that leaves no room for its places (128 MiB or more, twice the
// largest settings file) reads as empty.
constexpr unsigned PlaceBits = 27;
constexpr std::uint32_t PlaceMask = (std::uint32_t{1} << PlaceBits) - 1;
constexpr std::size_t MaxTextSize = PlaceMask;

std::uint32_t SectionSlot(std::uint32_t hash, std::size_t place) {
    return (hash & ~PlaceMask) | static_cast<std::uint32_t>(place + 1);
}

// Where the name of the section head whose "]" is at close begins: after
// the "[" that begins the line and the blanks after it.
std::size_t NameStartBefore(std::string_view text, std::size_t close) {
    std::size_t place = close;
    while (place > 0 && !IsLineBreak(text[place - 1])) --place;
    while (text[place] != '[') ++place;
    ++place;
    while (IsBlank(text[place])) ++place;
    return place;
}

// A hash of a name without regard to the letters' case.
std::uint32_t NameHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(LowerAscii(c));
        hash *= 16777619u;
    }
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35u;
    hash ^= hash >> 16;
    return hash;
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
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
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
    char bytes[4];
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            code = CodePointOfPair(code, text[++i]);
        } else if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
            code = ReplacementCharacter;
        }
        out.append(bytes, EncodeUtf8(code, bytes));
    }
    return out;
}

bool IsUtf8Of(std::string_view utf8, std::string_view text, const Utf16FromAnsi& toUnicode) {
    constexpr std::size_t PieceBytes = std::size_t{1} << 16;
    std::size_t at = 0;  // in utf8
    const auto next = [&](std::uint32_t code) {
        char bytes[4];
        const std::size_t length = EncodeUtf8(code, bytes);
        if (utf8.size() - at < length || std::memcmp(utf8.data() + at, bytes, length) != 0) return false;
        at += length;
        return true;
    };
    // A high surrogate that ended the last piece's units: it pairs with a
    // low one that begins the next piece's, as in the whole text.
    std::uint32_t held = 0;
    std::u16string units;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.size();
        if (end - from > PieceBytes) {
            const auto ascii = [&](std::size_t place) { return static_cast<unsigned char>(text[place]) < 0x80; };
            end = from + PieceBytes;
            while (end > from && !ascii(end - 1)) --end;
            if (end == from) {
                end = from + PieceBytes;
                while (end < text.size() && !ascii(end)) ++end;
                end = std::min(end + 1, text.size());
            }
        }
        units = toUnicode(text.substr(from, end - from));
        from = end;
        std::size_t i = 0;
        if (held != 0 && !units.empty()) {
            const bool paired = IsLowSurrogate(units.front());
            if (!next(paired ? CodePointOfPair(held, units.front()) : ReplacementCharacter)) return false;
            held = 0;
            i = paired ? 1 : 0;
        }
        for (; i < units.size(); ++i) {
            std::uint32_t code = units[i];
            if (IsHighSurrogate(code) && i + 1 == units.size() && from < text.size()) {
                held = code;
            } else if (IsHighSurrogate(code) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
                code = CodePointOfPair(code, units[++i]);
            } else if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
                code = ReplacementCharacter;
            }
            if (held == 0 && !next(code)) return false;
        }
    }
    if (held != 0 && !next(ReplacementCharacter)) return false;
    return at == utf8.size();
}

bool ValueNeedsQuotes(std::string_view value) { return PlatformMeaning(value).size() != value.size(); }

ProfileFile::ProfileFile(std::string&& contents, const AnsiFromUtf16& toAnsi) : text_(std::move(contents)) {
    // The file's bytes are let go before the text is parsed.
    if (std::optional<std::string> converted = ConvertedText(text_, toAnsi)) text_ = std::move(*converted);
    Parse();
}

ProfileFile::ProfileFile(const std::string& contents, const AnsiFromUtf16& toAnsi) {
    if (std::optional<std::string> converted = ConvertedText(contents, toAnsi))
        text_ = std::move(*converted);
    else
        text_ = contents;
    Parse();
}

void ProfileFile::Parse() {
    if (text_.size() > MaxTextSize) text_.clear();
    const std::string_view text(text_);
    const std::size_t words = (text.size() + BitsPerWord - 1) / BitsPerWord;
    keyLines_.assign(words, 0);
    sectionEnds_.assign(words, 0);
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
                // The section without a name is there from the start, so
                // "[]" repeats it.
                const std::string_view name = TrimBlanks(text.substr(begin + 1, close - 1));
                inIgnoredSection = name.empty() || !AddSection(name);
                if (!inIgnoredSection) SetBit(sectionEnds_, begin + close);
                continue;
            }
        }
        // A line that begins with "=" names no key.
        if (inIgnoredSection || text[begin] == '=') continue;
        SetBit(keyLines_, begin);
    }
}

bool ProfileFile::AddSection(std::string_view name) {
    // Filled up to seven eighths: the hash bits in the slots keep the longer
    // runs cheap, and the table stays below one and a half times the text.
    if ((sectionCount_ + 1) * 8 > sectionTable_.size() * 7) GrowSectionTable();
    const std::uint32_t hash = NameHash(name);
    const std::size_t mask = sectionTable_.size() - 1;
    std::size_t slot = hash & mask;
    for (; sectionTable_[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint32_t entry = sectionTable_[slot];
        if ((entry & ~PlaceMask) == (hash & ~PlaceMask) && EqualIgnoringCase(SectionNameAt((entry & PlaceMask) - 1), name))
            return false;
    }
    sectionTable_[slot] = SectionSlot(hash, static_cast<std::size_t>(name.data() - text_.data()));
    ++sectionCount_;
    return true;
}

void ProfileFile::GrowSectionTable() {
    // Built anew from the marks: the old table goes first, and the names are
    // read in the order of the file.
    const std::size_t size = std::max<std::size_t>(16, sectionTable_.size() * 2);
    sectionTable_ = std::vector<std::uint32_t>();
    std::vector<std::uint32_t> table(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t word = 0; word < sectionEnds_.size(); ++word) {
        for (std::uint64_t ends = sectionEnds_[word]; ends != 0; ends &= ends - 1) {
            const std::size_t close = word * BitsPerWord + static_cast<std::size_t>(std::countr_zero(ends));
            const std::size_t place = NameStartBefore(text_, close);
            const std::uint32_t hash = NameHash(SectionNameAt(place));
            std::size_t slot = hash & mask;
            while (table[slot] != 0) slot = (slot + 1) & mask;
            table[slot] = SectionSlot(hash, place);
        }
    }
    sectionTable_ = std::move(table);
}

std::string_view ProfileFile::SectionNameAt(std::size_t place) const {
    const std::size_t close = NextBit(sectionEnds_, place);
    std::size_t end = close;
    while (end > place && IsBlank(text_[end - 1])) --end;
    return std::string_view(text_).substr(place, end - place);
}

std::optional<std::size_t> ProfileFile::FindSectionKeys(std::string_view name) const {
    if (name.empty()) return 0;
    if (sectionTable_.empty()) return std::nullopt;
    const std::uint32_t hash = NameHash(name);
    const std::size_t mask = sectionTable_.size() - 1;
    for (std::size_t slot = hash & mask; sectionTable_[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint32_t entry = sectionTable_[slot];
        if ((entry & ~PlaceMask) != (hash & ~PlaceMask)) continue;
        const std::size_t place = (entry & PlaceMask) - 1;
        if (EqualIgnoringCase(SectionNameAt(place), name)) return NextBit(sectionEnds_, place) + 1;
    }
    return std::nullopt;
}

bool ProfileFile::KeyLineIs(std::size_t place, std::string_view key, std::optional<std::string_view>& value) const {
    const std::string_view text(text_);
    std::size_t at = place;
    // The name ends at the first "=" or at the end of the line, blanks before
    // it not counting.
    for (const char c : key) {
        if (at == text.size() || IsLineBreak(text[at]) || text[at] == '=' || LowerAscii(text[at]) != LowerAscii(c))
            return false;
        ++at;
    }
    while (at < text.size() && IsBlank(text[at]) && !IsLineBreak(text[at])) ++at;
    if (at == text.size() || IsLineBreak(text[at])) {
        value.reset();
        return true;
    }
    if (text[at] != '=') return false;
    const std::size_t valueBegin = at + 1;
    std::size_t valueEnd = valueBegin;
    while (valueEnd < text.size() && !IsLineBreak(text[valueEnd])) ++valueEnd;
    value = text.substr(valueBegin, valueEnd - valueBegin);
    return true;
}

std::optional<std::string_view> ProfileFile::FindValue(std::string_view section, std::string_view key) const {
    section = TrimBlanks(section);
    if (!lastSection_ || lastSection_->Name != section) lastSection_ = {std::string(section), FindSectionKeys(section)};
    const std::optional<std::size_t> from = lastSection_->Keys;
    key = TrimBlanks(key);
    if (!from || key.empty()) return std::nullopt;
    // The marked key lines from there up to the next section's "]", a word of
    // marks at a time; most lines differ in their first character.
    const char first = LowerAscii(key.front());
    std::uint64_t fromHere = ~std::uint64_t{0} << (*from % BitsPerWord);
    for (std::size_t word = *from / BitsPerWord; word < keyLines_.size(); ++word, fromHere = ~std::uint64_t{0}) {
        std::uint64_t keys = keyLines_[word] & fromHere;
        const std::uint64_t ends = sectionEnds_[word] & fromHere;
        if (ends != 0) keys &= (ends & (~ends + 1)) - 1;
        for (; keys != 0; keys &= keys - 1) {
            const std::size_t place = word * BitsPerWord + static_cast<std::size_t>(std::countr_zero(keys));
            std::optional<std::string_view> value;
            if (LowerAscii(text_[place]) == first && KeyLineIs(place, key, value)) return value;
        }
        if (ends != 0) break;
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
        const int digit = text::HexDigitValue(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xffffffffu) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace telvo::config
