// The base of every control placed on a form: a child window with its id,
// its place in the form's client area, text, state and hint. Controls route
// their notifications from the form back to themselves.
#pragma once

#include <windows.h>

#include <string>

class Form;

class Control {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    HWND Handle() const { return handle_; }
    Form* Owner() const { return owner_; }
    int Id() const { return id_; }

    // Place and size in the client area of the form (or of the parent window).
    void SetBounds(int left, int top, int width, int height);
    RECT Bounds() const;
    int Left() const { return Bounds().left; }
    int Top() const { return Bounds().top; }
    int Width() const;
    int Height() const;

    std::string Text() const;
    void SetText(const std::string& text);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

    void SetFocus();
    bool Focused() const;

    // The tooltip shown when the mouse rests on the control.
    void SetHint(const std::string& hint);

    void SetFont(HFONT font);

    // The control a window belongs to, or null.
    static Control* FromWindow(HWND window);

    // Whether Enter presses this control while it has the focus.
    virtual bool IsButton() const { return false; }
    // What a click does (a button's Enter, Escape or access key).
    virtual void Click() {}

protected:
    friend class Form;

    // Creates the window as a child of the form. With subclass, every
    // message of the window goes through ControlProc first.
    void CreateChild(Form& form, const char* className, DWORD style, DWORD exStyle, int left, int top, int width,
                     int height, const std::string& text, bool subclass);

    // Notifications that the form passes on.
    virtual void HandleCommand(WORD /*code*/) {}
    virtual bool HandleNotify(NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
    virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}
    // A brush for WM_CTLCOLOR*, or null for the default colours.
    virtual HBRUSH ControlColor(HDC /*dc*/) { return nullptr; }

    // The subclassed window's messages; the default passes them on.
    virtual LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Attaches this object to a window created by a window class of our own.
    void Attach(Form& form, HWND window, int id);

    HWND handle_ = nullptr;
    Form* owner_ = nullptr;
    int id_ = 0;
    bool subclassed_ = false;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
};

// Throws std::system_error with the calling thread's last error.
[[noreturn]] void ThrowLastError(const char* what);
