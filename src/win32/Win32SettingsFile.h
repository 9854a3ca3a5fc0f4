// The settings file port over Win32 file functions, and the folder of the
// running executable, where remote.ini lives.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/SettingsFilePort.h"

namespace telvo::win32 {

class Win32SettingsFile : public config::SettingsFilePort {
public:
    // Opens the file with all sharing allowed, so another program that has it
    // open does not make the settings look missing. ERROR_FILE_NOT_FOUND and
    // ERROR_PATH_NOT_FOUND are a missing file; any other failure, a folder
    // and a file above MaxSettingsFileSize are unreadable.
    config::FileRead ReadWholeFile(const std::string& path) override;
    // FindFirstFileA over folder + "*".
    std::vector<std::string> FileNames(const std::string& folder) override;

    // Writes path + ".tmp" (no sharing), FlushFileBuffers, CloseHandle, then
    // MoveFileExA over path with MOVEFILE_REPLACE_EXISTING |
    // MOVEFILE_WRITE_THROUGH. A read-only path is refused before anything is
    // written. A leftover path + ".tmp" that is read-only, a folder or held
    // open is left alone: the save takes path + ".1.tmp" (or the next free
    // number) instead, made with CREATE_NEW. Throws Win32FileError, naming
    // the temporary file when that is what failed.
    void ReplaceWholeFile(const std::string& path, std::string_view contents) override;
    // The same, moved without MOVEFILE_REPLACE_EXISTING.
    bool CreateWholeFile(const std::string& path, std::string_view contents) override;

    // WideCharToMultiByte into CP_ACP, as the system's profile reader does,
    // and MultiByteToWideChar from it.
    std::string AnsiText(std::u16string_view text) override;
    std::u16string UnicodeText(std::string_view text) override;

private:
    bool WriteWholeFile(const std::string& path, std::string_view contents, bool replace);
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

}  // namespace telvo::win32
