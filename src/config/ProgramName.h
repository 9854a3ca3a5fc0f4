// Profiles named after a program file: a name like "vlc.exe" matches the
// window in front by the file name of its program, letter case ignored as
// Windows compares file names. Names and program files are ANSI text.
#pragma once

#include <string_view>

namespace telvo::config {

// A profile name that names a program file: it ends in ".exe" (any letter
// case) after at least one character, and holds no "\" or "/".
bool IsProgramName(std::string_view name);

// Whether a and b are the same ANSI text, letter case ignored as Windows'
// ordinal compare ignores it (each character's simple upper case): ASCII
// letters and the letters of Windows-1252 that have an upper case in it.
// Other bytes compare as they are.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The file name of a path: what follows its last "\" or "/" (all of it when
// it has neither).
std::string_view FileNamePart(std::string_view path);

}  // namespace telvo::config
