#include "win32/Win32SettingsFile.h"

#include <algorithm>
#include <new>
#include <vector>

std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : "System error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

Win32FileError::Win32FileError(DWORD error, const std::string& action, const std::string& path)
    : std::system_error(static_cast<int>(error), std::system_category(), action + " " + path),
      message_(action + " " + path + ": " + SystemErrorText(error)) {}

std::optional<std::string> Win32SettingsFile::ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> contents;
    try {
        // Read in one piece at the size the file has, growing if it grows.
        LARGE_INTEGER size{};
        std::string bytes(GetFileSizeEx(file, &size) ? static_cast<std::size_t>(size.QuadPart) : 0, '\0');
        std::size_t done = 0;
        for (;;) {
            if (done == bytes.size()) bytes.resize(done + 65536);
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
            DWORD got = 0;
            if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) break;
            if (got == 0) {
                bytes.resize(done);
                contents = std::move(bytes);
                break;
            }
            done += got;
        }
    } catch (const std::bad_alloc&) {
        // A file too large to hold counts as unreadable: the defaults apply.
        contents.reset();
    }
    CloseHandle(file);
    return contents;
}

bool Win32SettingsFile::FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Win32SettingsFile::ReplaceWholeFile(const std::string& path, std::string_view contents) {
    const std::string action = "Cannot save";
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        throw Win32FileError(ERROR_ACCESS_DENIED, action, path);

    const std::string temporary = path + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) throw Win32FileError(GetLastError(), action, path);

    auto fail = [&](DWORD error) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileA(temporary.c_str());
        throw Win32FileError(error, action, path);
    };

    std::size_t done = 0;
    while (done < contents.size()) {
        const std::size_t chunk = std::min<std::size_t>(contents.size() - done, 1u << 20);
        DWORD wrote = 0;
        if (!WriteFile(file, contents.data() + done, static_cast<DWORD>(chunk), &wrote, nullptr))
            fail(GetLastError());
        if (wrote == 0) fail(ERROR_WRITE_FAULT);
        done += wrote;
    }
    if (!FlushFileBuffers(file)) fail(GetLastError());
    const BOOL closed = CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!closed) fail(GetLastError());
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail(GetLastError());
}

std::string ExecutableFolder() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            std::string path(buffer.data(), length);
            return path.substr(0, path.find_last_of("\\/") + 1);
        }
        buffer.resize(buffer.size() * 2);  // cut off: try a larger buffer
    }
}
