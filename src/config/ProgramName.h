// Profiles named after a program file: a name like "vlc.exe" matches the
// window in front by the file name of its program, letter case ignored as
// Windows compares file names. Names and program files are ANSI text.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

namespace telvo::config {

// A profile name that names a program file: it ends in ".exe" (any letter
// case) after at least one character, and holds no "\" or "/".
bool IsProgramName(std::string_view name);

// How text of the ANSI code page compares with letter case ignored: each
// byte's representative (one for the two cases of a letter), and the lead
// bytes of a double-byte code page, whose character is compared exactly
// with the byte after it.
struct AnsiLetterCase {
    std::array<std::uint8_t, 256> Upper{};
    std::bitset<256> LeadBytes;
};

// Windows-1252: ASCII letters and the letters of the code page that have an
// upper case in it. In force until UseAnsiLetterCase.
AnsiLetterCase Windows1252LetterCase();
// In force for SameIgnoringCase from now on. Set once at start, before any
// other thread compares.
void UseAnsiLetterCase(const AnsiLetterCase& letterCase);

// Whether a and b are the same ANSI text, letter case ignored as Windows'
// ordinal compare ignores it (each character's simple upper case), by the
// AnsiLetterCase in force.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The file name of a path: what follows its last "\" or "/" (all of it when
// it has neither).
std::string_view FileNamePart(std::string_view path);

}  // namespace telvo::config
