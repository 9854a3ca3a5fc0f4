// The base of every window of ours: the object behind one window handle.
// The window is either of a class of our own, registered at its first use,
// or a system control (Button, Edit, ...) that is subclassed. Either way the
// object is bound to the window when it is made, and every message reaches
// HandleMessage inside the one exception barrier: an exception from it ends
// in OnException and never returns into Windows. The widgets' windows build
// on it (widgets::MessageWindow), and so do the adapters' hidden windows.
#pragma once

#include <windows.h>

#include <string>

namespace telvo::base {

// A window class of our own.
struct WindowClass {
    const char* Name;
    UINT Style = 0;
    int Background = 0;  // a system colour index + 1 (COLOR_BTNFACE + 1), or 0 for none
};

class MessageWindow {
public:
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND Handle() const { return handle_; }

    // The object bound to a window of this module, or null for any other
    // window (a system dialog, a window of another module or process).
    static MessageWindow* FromHandle(HWND window);

protected:
    MessageWindow() = default;
    // Unbinds the window. A top-level window is destroyed; a child window
    // goes with its parent's, so that no message reaches a parent whose
    // derived parts are already gone.
    virtual ~MessageWindow();

    // Both throw std::system_error when Windows refuses the class or the
    // window.
    void CreateOwn(const WindowClass& windowClass, DWORD exStyle, const std::string& text, DWORD style, int left,
                   int top, int width, int height, HWND parent, HMENU menu = nullptr);
    void CreateSubclassed(const char* systemClass, DWORD exStyle, const std::string& text, DWORD style, int left,
                          int top, int width, int height, HWND parent, HMENU menu = nullptr);

    // Every message of the window; the default does what the window would do
    // without us.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

    // Called inside the catch block of an exception that HandleMessage threw
    // (the message then answers 0): the widgets show the error box, a hidden
    // window hands it to its owner.
    virtual void OnException() noexcept = 0;

private:
    static LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
    void Bind(HWND window);
    void Unbind();

    HWND handle_ = nullptr;
    bool subclassed_ = false;
};

}  // namespace telvo::base
