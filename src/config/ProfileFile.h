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
// gives the empty text.
//
// One rule differs on purpose so that every saved value comes back unchanged:
// a text value is everything after the first "=" up to the end of its line,
// blanks at either end, quotes and any length included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ProfileFile {
public:
    // No file: every read gives its default.
    ProfileFile() = default;
    // The file's whole contents. A file that begins with a UTF-8 or UTF-16
    // byte-order mark is turned into 8-bit text (characters above 255 become
    // "?"); any other file is taken as 8-bit text as it is.
    explicit ProfileFile(std::string contents);

    // The value of key in section, if the key is present with an "=".
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;

    // The value, or defaultText.
    std::string ReadText(std::string_view section, std::string_view key, std::string_view defaultText) const;
    // The value as GetPrivateProfileStringA gives it: blanks at its ends and
    // one pair of enclosing quotes removed, cut to 1023 characters; the empty
    // text when missing. Numbers are read from this text, so a hand-edited
    // number reads as it always has.
    std::string ReadNumberText(std::string_view section, std::string_view key) const;
    // The number text as a 32-bit integer ("0x" or "0X" before more text is
    // taken as "$"; see ParseInteger), or defaultValue when it is missing or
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

// The whole text as a 32-bit integer: leading spaces, then an optional "+" or
// "-" and decimal digits (-2147483648..2147483647), or "$" and hexadecimal
// digits (up to 32 bits, FFFFFFFF being -1). Anything else is no integer,
// the empty text and trailing blanks included.
std::optional<std::int32_t> ParseInteger(std::string_view text);
