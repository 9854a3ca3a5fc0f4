/*
 * Puts a child window on a form and keeps its place as a design rectangle, from which the pixels
 * are worked out afresh for each DPI. Creation scales that rectangle, makes the window and then
 * attaches it: the owner is stored, the font sent and the form told of the control, until the
 * destructor has the form forget it. Text, bounds and state are read from the window itself, not
 * from copies.
 */
#include "ui/widgets/Control.h"

#include <vector>

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

Control::~Control() {
    // The window goes with its form's window (MessageWindow).
    if (owner_) owner_->ForgetControl(this);
}

void Control::CreateChild(Form& form, const char* systemClass, DWORD style, DWORD exStyle, int left, int top,
                          int width, int height, const std::string& text) {
    const int id = form.NextControlId();
    // Stored as edges, not sizes, because edges are what gets scaled: left 11 and width 11 at 144
    // DPI give edges 17 and 33, so 16 pixels, where the width scaled alone would give 17.
    design_ = RECT{left, top, left + width, top + height};
    const RECT shown = ScaleToDpi(design_, form.Dpi());
    // For a child window the menu parameter carries the control's id.
    CreateSubclassed(systemClass, exStyle, text, WS_CHILD | WS_VISIBLE | style, shown.left, shown.top,
                     shown.right - shown.left, shown.bottom - shown.top, form.Handle(),
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    Attach(form, id);
}

void Control::CreateChild(Form& form, const WindowClass& ownClass, DWORD style, DWORD exStyle, int left, int top,
                          int width, int height) {
    const int id = form.NextControlId();
    design_ = RECT{left, top, left + width, top + height};
    const RECT shown = ScaleToDpi(design_, form.Dpi());
    CreateOwn(ownClass, exStyle, "", WS_CHILD | WS_VISIBLE | style, shown.left, shown.top, shown.right - shown.left,
              shown.bottom - shown.top, form.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    Attach(form, id);
}

// Runs once the window exists, since WM_SETFONT needs its handle. Until then owner_ is null on a
// new control, so Dpi() answers DesignDpi to messages handled during creation.
void Control::Attach(Form& form, int id) {
    owner_ = &form;
    id_ = id;
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Application::DefaultFont(form.Dpi())), FALSE);
    form.RememberControl(this);
}

int Control::Dpi() const { return owner_ ? owner_->Dpi() : DesignDpi; }

void Control::PlaceByDesign() {
    const RECT shown = ScaleToDpi(design_, Dpi());
    SetWindowPos(Handle(), nullptr, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::ApplyDpi(int dpi) {
    if (!callersFont_) SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Application::DefaultFont(dpi)), FALSE);
    PlaceByDesign();
}

// The cast gives null both for a null pointer and for a MessageWindow that is not a control.
Control* Control::FromWindow(HWND window) { return dynamic_cast<Control*>(MessageWindow::FromHandle(window)); }

void Control::SetBounds(int left, int top, int width, int height) {
    design_ = RECT{left, top, left + width, top + height};
    PlaceByDesign();
}

RECT Control::Bounds() const {
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    // A RECT is laid out as two POINTs, so a count of 2 converts both corners from screen to
    // parent coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(Handle()), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

int Control::Width() const {
    RECT bounds = Bounds();
    return bounds.right - bounds.left;
}

int Control::Height() const {
    RECT bounds = Bounds();
    return bounds.bottom - bounds.top;
}

std::string Control::Text() const {
    const int length = GetWindowTextLengthA(Handle());
    // One char more for the terminating null. Windows may report a length above the real one, so
    // the string takes only what was copied, and is empty when nothing was.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const int copied = GetWindowTextA(Handle(), buffer.data(), length + 1);
    return std::string(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

void Control::SetText(const std::string& text) { SetWindowTextA(Handle(), text.c_str()); }

bool Control::Enabled() const { return IsWindowEnabled(Handle()) != FALSE; }

void Control::SetEnabled(bool enabled) { EnableWindow(Handle(), enabled ? TRUE : FALSE); }

// Reads the control's own style bit; IsWindowVisible would also say no while the form is hidden.
bool Control::Visible() const { return (GetWindowLongPtrA(Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

void Control::SetFocus() { ::SetFocus(Handle()); }

void Control::SetHint(const std::string& hint) {
    if (owner_) owner_->SetHint(*this, hint);
}

void Control::SetFont(HFONT font) {
    // A null font here lets the next ApplyDpi choose the default font again.
    callersFont_ = font;
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace telvo::widgets
