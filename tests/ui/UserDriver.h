// Drives windows as a user would, from a second thread: real mouse and
// keyboard input through SendInput, waiting for what the windows show. The
// windows under test run on the test's main thread, in their own (modal)
// message loops. Every wait is on a fact (support/Waits.h).
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>

namespace telvo::widgets {
class Form;
}

// A step of the user's script that did not happen in time.
struct ScriptFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs a function on the thread of the windows and waits for it.
class UiThread {
public:
    UiThread();  // on the windows' thread
    ~UiThread();
    void Call(const std::function<void()>& function) const;
    template <typename T>
    T Get(const std::function<T()>& function) const {
        T value{};
        Call([&] { value = function(); });
        return value;
    }
    DWORD ThreadId() const { return threadId_; }

private:
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

class User {
public:
    explicit User(const UiThread& ui) : ui_(ui) {}

    const UiThread& Ui() const { return ui_; }

    // Screen coordinates of a point in a window's client area.
    static POINT ClientToScreenPoint(HWND window, int x, int y);

    void MoveTo(int x, int y) const;
    void Click(int x, int y) const;
    void DoubleClick(int x, int y) const;
    void RightClick(int x, int y) const;
    // Presses the left button, moves in steps, and lets go once arrived
    // holds (by default at once).
    void Drag(int fromX, int fromY, int toX, int toY, const std::function<bool()>& arrived = {}) const;
    void Wheel(int x, int y, int notches) const;
    // Clicks a point of a window's client area; by default its middle.
    void ClickOn(HWND window, int x = -1, int y = -1) const;
    void DoubleClickOn(HWND window, int x, int y) const;

    // One key, with Shift, Ctrl or Alt held if asked.
    void Press(WORD key, bool shift = false, bool control = false, bool alt = false) const;
    void Type(const std::string& text) const;
    // Keys pressed on the X server's keyboard, as a person's would be:
    // xdotool with these arguments ("type Hello", "key ctrl+s"), started
    // without waiting for it (a Unix program's process handle cannot be
    // waited on). Wait for what the keys do before the next call, or the
    // two may interleave.
    static void XServerKeys(const std::string& xdotoolArguments);

    // Waits until the condition holds; throws ScriptFailure after the timeout.
    void WaitUntil(const std::function<bool()>& condition, const std::string& what, int milliseconds = 5000) const;
    // Waits until the windows' thread has handled all input sent so far and
    // the messages it posted itself (the characters of typed keys).
    void Settle() const;

    // The window with the keyboard focus on the windows' thread.
    HWND Focus() const;
    // A visible top-level window of a process (this one unless named) with
    // the given class and caption; null matches any.
    static HWND FindVisibleWindow(const char* className, const char* caption,
                                  DWORD processId = GetCurrentProcessId());
    // The file-open dialog once it is shown, in front and filled.
    HWND WaitForFileDialog() const;
    // Types a path into the open file dialog's name field and presses Enter.
    void ConfirmFile(HWND dialog, const std::string& path) const;

private:
    void SendMouse(DWORD flags, int x, int y, DWORD data = 0) const;
    void Clicks(int x, int y, int count) const;
    // Two clicks of a button close together in time and place make a double
    // click: waits out the double-click time only for a click that would
    // pair with the last one of the same button (the window that gets them
    // may not see the clicks of the other button between).
    struct LastClick {
        DWORD time = 0;
        POINT point{-1000, -1000};
    };
    static void KeepApartFrom(LastClick& last, int x, int y);
    const UiThread& ui_;
    mutable LastClick lastLeftClick_;
    mutable LastClick lastRightClick_;
};

// Shows form modally on this thread while script plays the user on another.
// If the script fails or leaves the form open, the form is closed so that
// the test goes on; the failure is reported.
int RunModal(telvo::widgets::Form& form, const std::function<void(User&)>& script);
// Plays script while the windows' thread keeps handling messages (for
// forms shown without a modal loop).
void RunWhileShown(const std::function<void(User&)>& script);

// Takes a screenshot of the whole display as <UI_SCREENSHOTS>/<name>.png.
// Given windows, it also writes <name>.crop, the rectangle around them as an
// ImageMagick geometry (WxH+X+Y), which scripts/pictures cuts the pictures
// of the README by.
void Screenshot(const std::string& name, std::initializer_list<HWND> windows = {});

// The point of a window's caption where the Close button is, found by asking
// the frame (a window of any process).
POINT CloseButtonPoint(HWND window);
void ClickCloseButton(const User& user, HWND window);

// What a message box shows.
struct ErrorBox {
    std::string caption;
    std::string text;
    bool errorIcon = false;  // the system's error icon (known only in this process)
};
// Waits for the message box of a process, reads it and clicks its button,
// or the button captioned `button` when it has several.
ErrorBox ReadAndCloseErrorBox(const User& user, DWORD processId = GetCurrentProcessId(),
                              const std::string& button = "");

// The first window of a class below parent, at any depth.
HWND FindDescendant(HWND parent, const char* className);
// The file name field of a file dialog.
HWND FileNameField(HWND dialog);

// The text of a window of any thread.
std::string WindowText(HWND window);
std::string ClassName(HWND window);
