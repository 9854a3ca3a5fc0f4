#include "win32/Win32Desktop.h"

#include <shellapi.h>

namespace telvo::win32 {

std::string ProgramFileNameOf(DWORD processId) {
    if (processId == 0) return {};
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return {};
    WCHAR path[MAX_PATH * 2] = {};
    DWORD length = static_cast<DWORD>(sizeof path / sizeof path[0]);
    const BOOL read = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    if (!read || length == 0) return {};
    const WCHAR* name = path + length;
    while (name > path && name[-1] != L'\\' && name[-1] != L'/') --name;
    const int units = static_cast<int>(path + length - name);
    if (units == 0) return {};
    // A name the ANSI code page cannot hold matches no profile rather than
    // one with question marks in it.
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, name, units, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy) return {};
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, name, units, ansi.data(), bytes, nullptr, nullptr);
    return ansi;
}

config::AnsiLetterCase AnsiLetterCaseOfThisSystem() {
    config::AnsiLetterCase letterCase;
    CPINFO info{};
    if (GetCPInfo(CP_ACP, &info))
        for (int range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range] != 0; range += 2)
            for (int b = info.LeadByte[range]; b <= info.LeadByte[range + 1]; ++b) letterCase.LeadBytes.set(static_cast<std::size_t>(b));
    WCHAR wide[256] = {};
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (letterCase.LeadBytes.test(static_cast<std::size_t>(b)) || MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide[b], 1) != 1)
            wide[b] = 0;
    }
    // Each byte stands for the first byte that compares equal to it.
    for (int b = 0; b < 256; ++b) {
        letterCase.Upper[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
        if (wide[b] == 0) continue;
        for (int c = 1; c < b; ++c) {
            if (wide[c] != 0 && CompareStringOrdinal(&wide[b], 1, &wide[c], 1, TRUE) == CSTR_EQUAL) {
                letterCase.Upper[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(c);
                break;
            }
        }
    }
    return letterCase;
}

const std::string& ForegroundProgramCache::Of(HWND window) {
    DWORD process = 0;
    if (window) GetWindowThreadProcessId(window, &process);
    if (window != window_ || process != process_) {
        window_ = window;
        process_ = process;
        name_ = ProgramFileNameOf(process);
    }
    return name_;
}

void Win32Desktop::ReadForegroundCaption(char (&buffer)[engine::CaptionBufferSize]) {
    buffer[0] = '\0';
    if (HWND window = GetForegroundWindow()) GetWindowTextA(window, buffer, static_cast<int>(engine::CaptionBufferSize));
    buffer[engine::CaptionBufferSize - 1] = '\0';
}

std::string_view Win32Desktop::ForegroundProgram() { return program_.Of(GetForegroundWindow()); }

void Win32Desktop::Launch(const std::string& file, const std::string& directory) {
    // No operation: the shell's default action for the file. The result is
    // deliberately not examined; a failed launch is the shell's to show.
    ShellExecuteA(owner_, nullptr, file.c_str(), nullptr, directory.c_str(), SW_SHOW);
}

}  // namespace telvo::win32
