// One running program per Windows session. The first start holds a small
// named block of shared memory ("Local\" names belong to the session) with
// its process and, once it has one, its main window in it; a later start
// finds the block taken, asks that window to show itself and ends, so that
// one receiver is polled and one program writes remote.ini. A program that
// is ending gives the block up once its settings are saved; a later start
// that meets it waits for its process to end and becomes the program.
#pragma once

#include <windows.h>

#include "base/Handles.h"

namespace telvo::win32 {

// What a later start waits for: a first start that is still starting (its
// process runs, its main window is not made yet; the i686 build under
// emulation takes tens of seconds there), the main window's answer, and the
// end of a program that has given the block up.
inline constexpr DWORD FirstStartWindowWait = 60000;
inline constexpr DWORD FirstStartAnswerWait = 30000;
inline constexpr DWORD EndingProgramWait = 60000;

// What a later start made of the start that holds the block.
enum class LaterStart {
    Shown,        // its main window answered that it showed itself
    NoAnswer,     // it did not answer, or did not end in time
    NowTheFirst,  // it had ended: this start holds the block now
};

class SingleInstance {
public:
    explicit SingleInstance(const char* name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this start holds the name: no other start held it, or the one
    // that did had given it up and ended (ShowFirst).
    bool First() const { return first_; }
    // The first start: its main window, for later starts to show.
    void SetMainWindow(HWND window);
    // The first start, once its end is decided (its settings saved): later
    // starts no longer ask its window but wait for its process to end. Its
    // window answers EndingMainWindowAnswer from here on. The destructor
    // gives the block up too, if this was not called.
    void GiveUp();

    // A later start: asks the first one's main window to show itself (with
    // SendMessageTimeout, SMTO_ABORTIFHUNG, answerWait), letting it come to
    // the front. Waits for the window while a start of this program that
    // has none yet holds the name, at most windowWait. Shown only when the
    // window answered ShownMainWindowAnswer: a window that merely exists,
    // a hung one, no window, or a holder that is no start of this program
    // (it wrote no process into the block) is no answer. A holder that has
    // given the block up (or whose process ended) is waited for, at most
    // endWait from when this start met it ending; once its process has
    // ended, this start takes the block (NowTheFirst, First() true). Of
    // several later starts only one takes it; the others go on as later
    // starts of the new holder.
    LaterStart ShowFirst(DWORD windowWait, DWORD answerWait, DWORD endWait);

private:
    bool TakeOver(DWORD holder);

    base::KernelHandle mapping_;
    // The block: [0] the main window of the first start, 0 until it has one
    // and again once it gave the block up; [1] the process of the first
    // start, written as soon as it holds the name; [2] the process of a
    // first start that has given the block up (the block is free once that
    // process has ended).
    volatile LONG* block_ = nullptr;
    bool first_ = true;
    bool givenUp_ = false;
};

// The message a later start sends to the first start's main window: show
// yourself, as a click on the tray icon does. The window answers
// ShownMainWindowAnswer once it has, EndingMainWindowAnswer (and does not
// show) once the program's end is decided.
UINT ShowMainWindowMessage();
inline constexpr LRESULT ShownMainWindowAnswer = 0x5452656D;
inline constexpr LRESULT EndingMainWindowAnswer = 0x54526545;

}  // namespace telvo::win32
