// The base of every control placed on a form: a child window with its id,
// its place in the form's client area, text, state and hint. The form passes
// the notifications of its controls back to them.
//
// Places are given in the design's units (96-DPI pixels, Dpi.h) and kept: the
// control shows at its form's DPI, each edge scaled on its own, in the font
// for that DPI, and lays itself out again when the form's DPI changes. What a
// control reports of itself (Bounds, Width, ...) is in pixels, as shown.
#pragma once

#include <windows.h>

#include <string>

#include "ui/widgets/Dpi.h"
#include "ui/widgets/MessageWindow.h"

namespace telvo::widgets {

class Form;

class Control : public MessageWindow {
public:
    Control() = default;
    ~Control() override;

    Form* Owner() const { return owner_; }
    int Id() const { return id_; }

    // Place and size in the client area of the form, in design units.
    void SetBounds(int left, int top, int width, int height);
    // Place and size in the client area of the form (or of the parent
    // window), in pixels.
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

    void SetFocus();

    // The tooltip shown when the mouse rests on the control.
    void SetHint(const std::string& hint);

    // A font of the caller's: kept at every DPI (the control no longer takes
    // the controls' font for its form's DPI).
    void SetFont(HFONT font);

    // The control a window belongs to, or null.
    static Control* FromWindow(HWND window);

    // Whether Enter presses this control while it has the focus.
    virtual bool IsButton() const { return false; }
    // What a click does (a button's Enter, Escape or access key).
    virtual void Click() {}

protected:
    friend class Form;

    // Creates the control as a child of the form: a system control
    // (subclassed) or a window of a class of our own.
    void CreateChild(Form& form, const char* systemClass, DWORD style, DWORD exStyle, int left, int top, int width,
                     int height, const std::string& text);
    void CreateChild(Form& form, const WindowClass& ownClass, DWORD style, DWORD exStyle, int left, int top,
                     int width, int height);

    // The form's DPI changed: the control takes its place and font for dpi.
    // Controls with more to scale (their own parts, pictures) add to it.
    virtual void ApplyDpi(int dpi);
    // The DPI the control is shown at (its form's), and a length of the
    // design at it.
    int Dpi() const;
    int Scaled(int length) const { return ScaleToDpi(length, Dpi()); }
    // Moves the window to the design place at the form's DPI.
    void PlaceByDesign();

    // Notifications that the form passes on.
    virtual void HandleCommand(WORD /*code*/) {}
    virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}
    // A brush for WM_CTLCOLOR*, or null for the default colours.
    virtual HBRUSH ControlColor(HDC /*dc*/) { return nullptr; }

    Form* owner_ = nullptr;
    int id_ = 0;
    RECT design_{};
    HFONT callersFont_ = nullptr;

private:
    void Attach(Form& form, int id);
};

}  // namespace telvo::widgets
