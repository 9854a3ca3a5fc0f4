// One running program per Windows session. The first start holds a small
// named block of shared memory ("Local\" names belong to the session) with
// its process and, once it has one, its main window in it; a later start
// finds the block taken, asks that window to show itself and ends, so that
// one receiver is polled and one program writes remote.ini.
#pragma once

#include <windows.h>

#include "base/Handles.h"

namespace telvo::win32 {

// What a later start waits for: a first start that is still starting (its
// process runs, its main window is not made yet; the i686 build under
// emulation takes tens of seconds there), and the main window's answer.
inline constexpr DWORD FirstStartWindowWait = 60000;
inline constexpr DWORD FirstStartAnswerWait = 30000;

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
    // A later start: asks the first one's main window to show itself (with
    // SendMessageTimeout, SMTO_ABORTIFHUNG, answerWait), letting it come to
    // the front. Waits for the window while a start of this program that
    // has none yet holds the name, at most windowWait. True only when the
    // window answered ShownMainWindowAnswer: a window that merely exists,
    // a hung one, no window, or a holder that is no start of this program
    // (it wrote no process into the block) is no answer.
    bool ShowFirst(DWORD windowWait, DWORD answerWait) const;

private:
    base::KernelHandle mapping_;
    // The block: [0] the main window of the first start, 0 until it has one;
    // [1] the process of the first start, written as soon as it holds the name.
    volatile LONG* block_ = nullptr;
    bool first_ = true;
};

// The message a later start sends to the first start's main window: show
// yourself, as a click on the tray icon does. The window answers
// ShownMainWindowAnswer once it has.
UINT ShowMainWindowMessage();
inline constexpr LRESULT ShownMainWindowAnswer = 0x5452656D;

}  // namespace telvo::win32
