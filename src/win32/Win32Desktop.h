// The desktop port over GetForegroundWindow/GetWindowTextA,
// QueryFullProcessImageNameW and ShellExecuteA.
#pragma once

#include <windows.h>

#include <string>

#include "config/ProgramName.h"
#include "engine/DesktopPort.h"

namespace telvo::win32 {

// The file name of a process's program (no directory), in the ANSI code
// page; empty when the process cannot be opened with
// PROCESS_QUERY_LIMITED_INFORMATION, its path cannot be read, or the name
// has a character the ANSI code page lacks. Asks no window anything.
std::string ProgramFileNameOf(DWORD processId);

// How this system's ANSI code page compares with letter case ignored, taken
// from CompareStringOrdinal (ignoring case) of each pair of single-byte
// characters; the lead bytes from GetCPInfo.
config::AnsiLetterCase AnsiLetterCaseOfThisSystem();

// The program file of the window in front, read once per window: kept with
// the window's handle and its process, read again when either differs.
class ForegroundProgramCache {
public:
    // The window's program file name, as ProgramFileNameOf; empty for none.
    const std::string& Of(HWND window);

private:
    HWND window_ = nullptr;
    DWORD process_ = 0;
    std::string name_;
};

class Win32Desktop : public engine::DesktopPort {
public:
    // The window that owns launches (the main window once it exists).
    void SetOwner(HWND owner) { owner_ = owner; }

    void ReadForegroundCaption(char (&buffer)[engine::CaptionBufferSize]) override;
    std::string_view ForegroundProgram() override;
    void Launch(const std::string& file, const std::string& directory) override;

private:
    HWND owner_ = nullptr;
    ForegroundProgramCache program_;
};

}  // namespace telvo::win32
