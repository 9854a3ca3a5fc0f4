// Reader of remote.ini, the program's profile file. The whole file is read
// once into memory and then answers any number of reads.
//
// It reads what the program writes exactly as GetPrivateProfileStringA does,
// and hand-edited files in the same way: section and key names match without
// regard to case (blanks around them do not count), the first "=" of a line
// ends the key, the first section of a name and the first key of a name win
// (a repeated section adds nothing), lines before the first section head form
// a section without a name, a line without "=" names a key without a value,
// and lines are ended by CR, LF or both. A missing file, section or key,
// or a key without "=", gives the default; a key with nothing after its "="
// gives the empty text. A value means what it means to the platform's
// reader: blanks at either end are dropped, then one pair of enclosing
// matching quotes ("..." or '...', two characters at least).
//
// One rule differs on purpose: a text value is never cut, where the platform
// delivers at most 1023 characters. The writer (ValueNeedsQuotes) quotes exactly
// the values that this reading would otherwise change, so every saved value
// comes back unchanged and means the same to the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace telvo::config {

// The program's 8-bit text for Unicode text (UTF-16 code units): the
// system's conversion into its ANSI code page.
using AnsiFromUtf16 = std::function<std::string(std::u16string_view)>;

// Characters 0..255 keep their code, every other character becomes "?":
// right only where the ANSI code page is Latin-1. The conversion of builds
// without the system's (native tests, fuzzers).
std::string Latin1FromUtf16(std::u16string_view text);

// Whether text without a byte-order mark is taken for UTF-8: all of it
// well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF)
// and some of it beyond ASCII. 8-bit text of a Windows code page almost never
// is, once it holds a letter beyond ASCII.
bool ReadsAsUtf8(std::string_view bytes);

// Whether two names are equal when the ASCII letters' case does not count, as
// the platform compares section and key names (and Windows file names).
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// UTF-16 as UTF-8 (a lone surrogate becomes the replacement character).
std::string Utf8FromUtf16(std::u16string_view text);

class ProfileFile {
public:
    // No file: every read gives its default.
    ProfileFile() = default;
    // The file's whole contents. A file that begins with a UTF-8 or UTF-16
    // byte-order mark, or that is well-formed UTF-8 holding characters
    // beyond ASCII, is turned into 8-bit text through toAnsi; any other file
    // is taken as 8-bit text as it is.
    explicit ProfileFile(std::string contents, const AnsiFromUtf16& toAnsi = Latin1FromUtf16);

    // The value of key in section exactly as the line holds it after the
    // first "=", if the key is present with an "=".
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;

    // The value as the platform means it (blanks at its ends and one pair of
    // enclosing quotes removed), whole; or defaultText.
    std::string ReadText(std::string_view section, std::string_view key, std::string_view defaultText) const;
    // The value as GetPrivateProfileStringA gives it: blanks at its ends and
    // one pair of enclosing quotes removed, cut to 1023 characters; the empty
    // text when missing. Numbers are read from this text, so a hand-edited
    // number reads as it always has.
    std::string ReadNumberText(std::string_view section, std::string_view key) const;
    // The number text as a 32-bit integer ("0x" or "0X" before more text is
    // taken as "$"; see ParseProfileInteger), or defaultValue when it is missing or
    // no integer.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    // The integer read with default 1 for yes, 0 for no; yes when not 0.
    bool ReadYesNo(std::string_view section, std::string_view key, bool defaultValue) const;

private:
    // Places in text_, kept small: a large file makes tens of thousands.
    struct Key {
        std::uint32_t NameBegin, NameLength;
        std::uint32_t ValueBegin, ValueLength;  // ValueBegin NoValue: a line without "="
    };
    static constexpr std::uint32_t NoValue = 0xffffffffu;
    struct Section {
        std::size_t FirstKey, KeyCount;  // a run of keys_
    };

    void Parse();
    std::string_view Text(std::size_t begin, std::size_t length) const {
        return std::string_view(text_).substr(begin, length);
    }

    std::string text_;
    std::vector<Key> keys_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionByName_;  // lower-case name -> sections_
};

// Whether a line must hold value in double quotes after "=" so that a read
// gives it back: when reading would otherwise drop blanks at its ends or a
// pair of enclosing quotes. (A line break cannot be written at all.)
bool ValueNeedsQuotes(std::string_view value);

// A number of the settings file, as the whole text: a decimal integer
// (ParseDecimalInteger), or spaces, "$" and hexadecimal digits (up to 32
// bits, FFFFFFFF being -1). Anything else is no integer.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

}  // namespace telvo::config
