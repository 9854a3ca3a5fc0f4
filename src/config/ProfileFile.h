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
//
// Memory, whatever the lines hold: besides the text, marks of a quarter of its
// size and a table of its sections, whose four-byte slots are at most one and
// a half times the text (a section head takes six bytes or more once there
// are more than a few thousand sections). A text of 128 MiB or more (twice
// the largest settings file) reads as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// The program's 8-bit text as Unicode text: the system's conversion from its
// ANSI code page.
using Utf16FromAnsi = std::function<std::u16string(std::string_view)>;

// Whether utf8 is Utf8FromUtf16(toUnicode(text)), found without making
// either whole: text goes to toUnicode in pieces of about 64 KiB, each ending
// after an ASCII byte. Such a byte ends a character in every ANSI code page
// (the lead byte of a two-byte character is 0x81 or above), so the pieces
// convert as the whole does. A run without ASCII is never parted.
bool IsUtf8Of(std::string_view utf8, std::string_view text, const Utf16FromAnsi& toUnicode);

class ProfileFile {
public:
    // No file: every read gives its default.
    ProfileFile() = default;
    // The file's whole contents. A file that begins with a UTF-8 or UTF-16
    // byte-order mark, or that is well-formed UTF-8 holding characters
    // beyond ASCII, is turned into 8-bit text through toAnsi; any other file
    // is taken as 8-bit text as it is. Contents given to keep are left as
    // they are: the reader holds only the 8-bit text, a copy of them only
    // when they are that text already.
    explicit ProfileFile(std::string&& contents, const AnsiFromUtf16& toAnsi = Latin1FromUtf16);
    explicit ProfileFile(const std::string& contents, const AnsiFromUtf16& toAnsi = Latin1FromUtf16);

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
    std::string text_;
    // What the reads need of the text, in memory that stays below a quarter
    // of it plus the section table, whatever the file holds: one bit per byte
    // marks where a line that counts begins, so that a file of line breaks or
    // of one-character lines costs no more than a file of long ones.
    //   keyLines_: the first character of each key line of a section that
    //     counts (not of a repeated one);
    //   sectionEnds_: the closing "]" of each section head that counts.
    // A section's keys are the marked lines after its "]" up to the next
    // marked "]"; the section without a name has those before the first.
    std::vector<std::uint64_t> keyLines_;
    std::vector<std::uint64_t> sectionEnds_;
    // The named sections, open addressing by a hash of the lower-case name:
    // in each slot the place of the name's first character and bits of the
    // hash (ProfileFile.cpp), 0 when free.
    std::vector<std::uint32_t> sectionTable_;
    std::size_t sectionCount_ = 0;
    // The section asked for last, as asked, and where its keys begin: reads
    // come a section at a time. (So one ProfileFile is not for two threads.)
    struct FoundSection {
        std::string Name;
        std::optional<std::size_t> Keys;
    };
    mutable std::optional<FoundSection> lastSection_;

    void Parse();
    // Adds the section named name (a part of text_) unless one of that name
    // is there already; false then.
    bool AddSection(std::string_view name);
    void GrowSectionTable();
    // The name of the section whose name begins at place.
    std::string_view SectionNameAt(std::size_t place) const;
    // Where the keys of the section named name begin, if it is there.
    std::optional<std::size_t> FindSectionKeys(std::string_view name) const;
    // Whether the key line at place has the name key; value is then its value,
    // none for a line without "=".
    bool KeyLineIs(std::size_t place, std::string_view key, std::optional<std::string_view>& value) const;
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
