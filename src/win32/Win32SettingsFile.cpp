#include "win32/Win32SettingsFile.h"

#include <algorithm>
#include <new>
#include <vector>

namespace telvo::win32 {

std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a buffer of its own in text, hence the cast of the
    // pointer's address and the LocalFree below. IGNORE_INSERTS is needed because messages holding
    // %1 would otherwise ask for arguments that are not given.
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

config::FileRead Win32SettingsFile::ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Kept at once, since GetFileAttributesA below may overwrite the last error.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return config::FileRead::None();
        // Opening a folder fails with ERROR_ACCESS_DENIED, which would not
        // tell the user what is wrong.
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return config::FileRead::CannotRead("It is a folder, not a file.");
        return config::FileRead::CannotRead(SystemErrorText(error));
    }
    config::FileRead read;
    try {
        // Read in one piece at the size the file has, growing if it grows,
        // up to the most a settings file may be; with room for the read that
        // finds the end, so that the string is not copied into one of twice
        // the file's size then.
        LARGE_INTEGER size{};
        // If the size cannot be had, 0 makes the loop start empty and grow by 64 KiB at a time.
        const std::size_t expected = GetFileSizeEx(file, &size) ? static_cast<std::size_t>(size.QuadPart) : 0;
        if (expected > config::MaxSettingsFileSize) {
            read = config::FileRead::CannotRead(config::TooLargeProblem);
        } else {
            std::string bytes;
            bytes.reserve(expected + 65536);
            bytes.resize(expected);
            std::size_t done = 0;
            for (;;) {
                // A full buffer does not prove the end of the file. For 1000 bytes the first read
                // fills the buffer, it grows to 66536 within the reserved room, the next read gets
                // 0, and the text is cut back to 1000.
                if (done == bytes.size()) {
                    if (done > config::MaxSettingsFileSize) {
                        read = config::FileRead::CannotRead(config::TooLargeProblem);
                        break;
                    }
                    bytes.resize(done + 65536);
                }
                // ReadFile takes a 32-bit count, so one request is capped at 16 MiB; a short read
                // just moves done forward.
                const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
                DWORD got = 0;
                if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) {
                    read = config::FileRead::CannotRead(SystemErrorText(GetLastError()));
                    break;
                }
                if (got == 0) {
                    bytes.resize(done);
                    read = config::FileRead::Of(std::move(bytes));
                    break;
                }
                done += got;
            }
        }
    } catch (const std::bad_alloc&) {
        read = config::FileRead::CannotRead("There is not enough memory to read it.");
    }
    CloseHandle(file);
    return read;
}

// The star is appended as is, so folder must end in its separator. The names come without the
// folder and include subfolders, "." and ".."; a search that cannot start gives an empty list.
std::vector<std::string> Win32SettingsFile::FileNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.emplace_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

void Win32SettingsFile::ReplaceWholeFile(const std::string& path, std::string_view contents) {
    // The result can be dropped: false is returned only when replace is false.
    WriteWholeFile(path, contents, true);
}

bool Win32SettingsFile::CreateWholeFile(const std::string& path, std::string_view contents) {
    return WriteWholeFile(path, contents, false);
}

namespace {

// A temporary file for a save of path, opened for writing without sharing:
// path + ".tmp", unless a leftover of that name is in the way (read-only, a
// folder, held open by another program); then path + ".<n>.tmp", the first
// that can be made new. Throws when none can be made.
HANDLE OpenTemporary(const std::string& path, std::string& temporary) {
    const std::string action = "Cannot save " + path + ": cannot write the temporary file";
    temporary = path + ".tmp";
    // Looked up before opening, so that a failure can be told apart: with no leftover the folder
    // is at fault and other names would not help, with one the numbered names are tried.
    const DWORD leftover = GetFileAttributesA(temporary.c_str());
    if (leftover == INVALID_FILE_ATTRIBUTES || !(leftover & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        // Nothing was in the way: the folder itself refuses the file.
        if (leftover == INVALID_FILE_ATTRIBUTES) throw Win32FileError(GetLastError(), action, temporary);
    }
    constexpr int MaxNumber = 100;
    for (int number = 1; number <= MaxNumber; ++number) {
        // CREATE_NEW never empties a file that is already there. If remote.ini.tmp is read-only
        // and remote.ini.1.tmp exists, the save uses remote.ini.2.tmp.
        temporary = path + "." + std::to_string(number) + ".tmp";
        HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = GetLastError();
        // Taken by another leftover (a folder of that name gives access denied).
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                           GetFileAttributesA(temporary.c_str()) != INVALID_FILE_ATTRIBUTES;
        // A name that is not taken failed for another reason, which the next number would meet
        // too.
        if (!taken || number == MaxNumber) throw Win32FileError(error, action, temporary);
    }
    throw Win32FileError(ERROR_FILE_EXISTS, action, temporary);
}

}  // namespace

bool Win32SettingsFile::WriteWholeFile(const std::string& path, std::string_view contents, bool replace) {
    const std::string action = "Cannot save";
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // An early answer that spares the writing; a file that appears later is caught by the move.
    if (!replace && attributes != INVALID_FILE_ATTRIBUTES) return false;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        throw Win32FileError(ERROR_ACCESS_DENIED, action, path);

    std::string temporary;
    HANDLE file = OpenTemporary(path, temporary);
    // A failure while the temporary file is written is that file's; one of
    // the final move is the target's.
    auto fail = [&](DWORD error, bool ofTemporary) {
        // The handle must go first, as a file opened without sharing cannot be deleted while it is
        // open. The error arrives as an argument, so these calls cannot change it, and every path
        // ends in a throw.
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileA(temporary.c_str());
        if (ofTemporary) throw Win32FileError(error, "Cannot save " + path + ": cannot write the temporary file", temporary);
        throw Win32FileError(error, action, path);
    };

    std::size_t done = 0;
    while (done < contents.size()) {
        const std::size_t chunk = std::min<std::size_t>(contents.size() - done, 1u << 20);
        DWORD wrote = 0;
        if (!WriteFile(file, contents.data() + done, static_cast<DWORD>(chunk), &wrote, nullptr))
            fail(GetLastError(), true);
        // A success that wrote nothing would otherwise repeat this loop forever.
        if (wrote == 0) fail(ERROR_WRITE_FAULT, true);
        done += wrote;
    }
    // The data goes to the disk before the rename, so that a power cut cannot leave the final name
    // on contents never written.
    if (!FlushFileBuffers(file)) fail(GetLastError(), true);
    const BOOL closed = CloseHandle(file);
    // Marks the handle as gone, so that fail does not close it twice.
    file = INVALID_HANDLE_VALUE;
    if (!closed) fail(GetLastError(), true);
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExA(temporary.c_str(), path.c_str(), flags)) {
        const DWORD error = GetLastError();
        // The target was made by someone else since the first check; without
        // MOVEFILE_REPLACE_EXISTING the move refuses it, and the caller gets the same false.
        if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
            DeleteFileA(temporary.c_str());
            return false;
        }
        fail(error, false);
    }
    return true;
}

std::string Win32SettingsFile::AnsiText(std::u16string_view text) {
    // The conversion calls treat a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // The first call only measures, the second fills. As the length is passed, no terminator is
    // counted; a failed conversion gives an empty string.
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, wide, length, ansi.data(), size, nullptr, nullptr);
    return ansi;
}

std::u16string Win32SettingsFile::UnicodeText(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // The size counts UTF-16 units, which is what the string is sized in.
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::u16string unicode(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), length, reinterpret_cast<wchar_t*>(unicode.data()), size);
    return unicode;
}

}  // namespace telvo::win32
