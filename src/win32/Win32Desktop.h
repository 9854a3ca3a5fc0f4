// The desktop port over GetForegroundWindow/GetWindowTextA and ShellExecuteA.
#pragma once

#include <windows.h>

#include "engine/DesktopPort.h"

namespace telvo::win32 {

class Win32Desktop : public engine::DesktopPort {
public:
    // The window that owns launches (the main window once it exists).
    void SetOwner(HWND owner) { owner_ = owner; }

    void ReadForegroundCaption(char (&buffer)[engine::CaptionBufferSize]) override;
    void Launch(const std::string& file, const std::string& directory) override;

private:
    HWND owner_ = nullptr;
};

}  // namespace telvo::win32
