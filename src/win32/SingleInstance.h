// One running program per Windows session. The first start holds a small
// named block of shared memory ("Local\" names belong to the session) with
// its main window in it; a later start finds the block taken, asks that
// window to show itself and ends, so that one receiver is polled and one
// program writes remote.ini.
#pragma once

#include <windows.h>

namespace telvo::win32 {

class SingleInstance {
public:
    explicit SingleInstance(const char* name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether no other start of the program holds the name.
    bool First() const { return first_; }
    // The first start: its main window, for later starts to show.
    void SetMainWindow(HWND window);
    // A later start: asks the first one's main window to show itself, and
    // lets it come to the front. False when no window was found in time (the
    // first start is still starting, or ending).
    bool ShowFirst(DWORD milliseconds) const;

private:
    HANDLE mapping_ = nullptr;
    volatile LONG* window_ = nullptr;  // the main window of the first start, 0 until it has one
    bool first_ = true;
};

// The message a later start posts to the first start's main window: show
// yourself, as a click on the tray icon does.
UINT ShowMainWindowMessage();

}  // namespace telvo::win32
