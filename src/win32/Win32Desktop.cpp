#include "win32/Win32Desktop.h"

#include <shellapi.h>

namespace telvo::win32 {

void Win32Desktop::ReadForegroundCaption(char (&buffer)[engine::CaptionBufferSize]) {
    buffer[0] = '\0';
    if (HWND window = GetForegroundWindow()) GetWindowTextA(window, buffer, static_cast<int>(engine::CaptionBufferSize));
    buffer[engine::CaptionBufferSize - 1] = '\0';
}

void Win32Desktop::Launch(const std::string& file, const std::string& directory) {
    // No operation: the shell's default action for the file. The result is
    // deliberately not examined; a failed launch is the shell's to show.
    ShellExecuteA(owner_, nullptr, file.c_str(), nullptr, directory.c_str(), SW_SHOW);
}

}  // namespace telvo::win32
