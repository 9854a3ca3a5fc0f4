// Port to the file system for the settings file. The Win32 adapter reads and
// replaces the file with Win32; tests use fakes or a POSIX implementation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/ProfileFile.h"

namespace telvo::config {

// The largest settings file the program reads. A file of 65,535 profiles
// (the most remote.ini can count) with every sequence filled in stays far
// below it; a larger file is no settings file the program wrote, and reading
// it would only tie up memory. A larger file counts as unreadable and is
// never overwritten.
inline constexpr std::size_t MaxSettingsFileSize = std::size_t{64} << 20;
inline constexpr const char* TooLargeProblem = "It is larger than 64 MiB, the most a settings file may be.";

// What a read of a whole file found.
struct FileRead {
    enum class Outcome {
        Read,        // Bytes holds the whole file
        Missing,     // nothing at the path
        Unreadable,  // something is there that cannot be read; Problem says why
    };
    Outcome Result = Outcome::Missing;
    std::string Bytes;
    std::string Problem;  // a sentence for the user ("Sharing violation.")

    static FileRead Of(std::string bytes) { return {Outcome::Read, std::move(bytes), {}}; }
    static FileRead None() { return {}; }
    static FileRead CannotRead(std::string problem) { return {Outcome::Unreadable, {}, std::move(problem)}; }
    bool WasRead() const { return Result == Outcome::Read; }
};

class SettingsFilePort {
public:
    virtual ~SettingsFilePort() = default;

    // The whole file. A file that exists but cannot be read (another program
    // holds it, it is a folder, it is larger than MaxSettingsFileSize) is
    // Unreadable, with the reason.
    virtual FileRead ReadWholeFile(const std::string& path) = 0;

    // The names of the entries of folder (the folder ends with its
    // separator), without the folder; none when it cannot be listed.
    virtual std::vector<std::string> FileNames(const std::string& folder) = 0;

    // Replaces the file at path by contents in one step, so that path always
    // holds either its old contents or the new ones, complete. Writes a
    // temporary file in the same folder (remote.ini.tmp, or another free name
    // when a leftover of that name is in the way), flushes it to the disk and
    // moves it over path. On any failure path is left as it was, no temporary
    // file is left behind, and std::system_error is thrown carrying the
    // system's error code, with a message that names the file that failed.
    virtual void ReplaceWholeFile(const std::string& path, std::string_view contents) = 0;

    // Writes a new file at path in the same way, but never over anything that
    // is there: returns false, and writes nothing, when path exists. Throws as
    // ReplaceWholeFile does.
    virtual bool CreateWholeFile(const std::string& path, std::string_view contents) = 0;

    // The program's 8-bit text for Unicode text read from a file, and the
    // Unicode text of the program's 8-bit text. The system converts with its
    // ANSI code page; these defaults are Latin-1 (Latin1FromUtf16).
    virtual std::string AnsiText(std::u16string_view text) { return Latin1FromUtf16(text); }
    virtual std::u16string UnicodeText(std::string_view text) {
        std::u16string unicode(text.size(), u'\0');
        for (std::size_t i = 0; i < text.size(); ++i) unicode[i] = static_cast<unsigned char>(text[i]);
        return unicode;
    }
};

}  // namespace telvo::config
