// Port to the file system for the settings file. The Win32 adapter reads and
// replaces the file with Win32; tests use fakes or a POSIX implementation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class SettingsFilePort {
public:
    virtual ~SettingsFilePort() = default;

    // The whole file, or none when it is missing or cannot be read.
    virtual std::optional<std::string> ReadWholeFile(const std::string& path) = 0;

    // Whether something exists at path, readable or not: tells a missing
    // file from one that could not be read.
    virtual bool FileExists(const std::string& path) = 0;

    // Replaces the file at path by contents in one step, so that path always
    // holds either its old contents or the new ones, complete. Writes a
    // temporary file in the same folder, flushes it to the disk and moves it
    // over path. On any failure path is left as it was, no temporary file is
    // left behind, and std::system_error is thrown carrying the system's error
    // code, with a message that names the file.
    virtual void ReplaceWholeFile(const std::string& path, std::string_view contents) = 0;
};
