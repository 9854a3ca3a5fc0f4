// The settings file port over Win32 file functions, and the folder of the
// running executable, where remote.ini lives.
#pragma once

#include <windows.h>

#include <string>
#include <system_error>

#include "config/SettingsFilePort.h"

class Win32SettingsFile : public SettingsFilePort {
public:
    // Opens the file with all sharing allowed, so another program that has it
    // open does not make the settings look missing.
    std::optional<std::string> ReadWholeFile(const std::string& path) override;
    bool FileExists(const std::string& path) override;

    // Writes path + ".tmp" (no sharing), FlushFileBuffers, CloseHandle, then
    // MoveFileExA over path with MOVEFILE_REPLACE_EXISTING |
    // MOVEFILE_WRITE_THROUGH. A read-only path is refused before anything is
    // written. Throws Win32FileError.
    void ReplaceWholeFile(const std::string& path, std::string_view contents) override;
};

// A failed file operation: code() is the GetLastError value in
// std::system_category(); what() names the file and gives the system's text
// for the error, e.g. "Cannot save C:\Apps\remote.ini: Access denied."
class Win32FileError : public std::system_error {
public:
    Win32FileError(DWORD error, const std::string& action, const std::string& path);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// The system's text for a GetLastError value, without the final line break.
std::string SystemErrorText(DWORD error);

// The folder of the running executable up to and including its last
// separator, from GetModuleFileNameA.
std::string ExecutableFolder();
