// The desktop port over GetForegroundWindow/GetWindowTextA and ShellExecuteA.
#pragma once

#include <windows.h>

#include "remote/DesktopPort.h"

namespace telvo::win32 {

class Win32Desktop : public remote::DesktopPort {
public:
    // The window that owns launches (the main window once it exists).
    void SetOwner(HWND owner) { owner_ = owner; }

    void ReadForegroundCaption(char (&buffer)[remote::CaptionBufferSize]) override;
    void Launch(const std::string& file, const std::string& directory) override;

private:
    HWND owner_ = nullptr;
};

}  // namespace telvo::win32
