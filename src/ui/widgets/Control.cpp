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
    CreateSubclassed(systemClass, exStyle, text, WS_CHILD | WS_VISIBLE | style, left, top, width, height,
                     form.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    Attach(form, id);
}

void Control::CreateChild(Form& form, const WindowClass& ownClass, DWORD style, DWORD exStyle, int left, int top,
                          int width, int height) {
    const int id = form.NextControlId();
    CreateOwn(ownClass, exStyle, "", WS_CHILD | WS_VISIBLE | style, left, top, width, height, form.Handle(),
              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    Attach(form, id);
}

void Control::Attach(Form& form, int id) {
    owner_ = &form;
    id_ = id;
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Application::DefaultFont()), FALSE);
    form.RememberControl(this);
}

Control* Control::FromWindow(HWND window) { return dynamic_cast<Control*>(MessageWindow::FromHandle(window)); }

void Control::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Control::Bounds() const {
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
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
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const int copied = GetWindowTextA(Handle(), buffer.data(), length + 1);
    return std::string(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

void Control::SetText(const std::string& text) { SetWindowTextA(Handle(), text.c_str()); }

bool Control::Enabled() const { return IsWindowEnabled(Handle()) != FALSE; }

void Control::SetEnabled(bool enabled) { EnableWindow(Handle(), enabled ? TRUE : FALSE); }

bool Control::Visible() const { return (GetWindowLongPtrA(Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

void Control::SetFocus() { ::SetFocus(Handle()); }

void Control::SetHint(const std::string& hint) {
    if (owner_) owner_->SetHint(*this, hint);
}

void Control::SetFont(HFONT font) { SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

}  // namespace telvo::widgets
