#include "ui/widgets/Control.h"

#include <commctrl.h>

#include <system_error>
#include <vector>

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace {
const char* const ControlProperty = "TelvoControl";
}

void ThrowLastError(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

Control::~Control() {
    if (!handle_) return;
    // Only detached here: the window goes with its form's window, when no
    // handler of the form can reach this object any more.
    if (subclassed_) RemoveWindowSubclass(handle_, SubclassProc, 1);
    RemovePropA(handle_, ControlProperty);
    if (owner_) owner_->ForgetControl(this);
}

void Control::CreateChild(Form& form, const char* className, DWORD style, DWORD exStyle, int left, int top,
                          int width, int height, const std::string& text, bool subclass) {
    const int id = form.NextControlId();
    HWND window = CreateWindowExA(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, left, top, width,
                                  height, form.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  Application::Instance(), this);
    if (!window) ThrowLastError("CreateWindowEx");
    Attach(form, window, id);
    if (subclass) {
        SetWindowSubclass(handle_, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
        subclassed_ = true;
    }
}

void Control::Attach(Form& form, HWND window, int id) {
    owner_ = &form;
    handle_ = window;
    id_ = id;
    SetPropA(handle_, ControlProperty, this);
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Application::DefaultFont()), FALSE);
    form.RememberControl(this);
}

Control* Control::FromWindow(HWND window) {
    return window ? static_cast<Control*>(GetPropA(window, ControlProperty)) : nullptr;
}

LRESULT CALLBACK Control::SubclassProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
    auto* control = reinterpret_cast<Control*>(data);
    try {
        return control->ControlProc(message, wParam, lParam);
    } catch (...) {
        Application::HandleException();
        return 0;
    }
}

LRESULT Control::ControlProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultProc(message, wParam, lParam);
}

LRESULT Control::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (subclassed_) return DefSubclassProc(handle_, message, wParam, lParam);
    return DefWindowProcA(handle_, message, wParam, lParam);
}

void Control::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Control::Bounds() const {
    RECT bounds{};
    GetWindowRect(handle_, &bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&bounds), 2);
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
    const int length = GetWindowTextLengthA(handle_);
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const int copied = GetWindowTextA(handle_, buffer.data(), length + 1);
    return std::string(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

void Control::SetText(const std::string& text) { SetWindowTextA(handle_, text.c_str()); }

bool Control::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }

void Control::SetEnabled(bool enabled) { EnableWindow(handle_, enabled ? TRUE : FALSE); }

bool Control::Visible() const { return (GetWindowLongPtrA(handle_, GWL_STYLE) & WS_VISIBLE) != 0; }

void Control::SetVisible(bool visible) { ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE); }

void Control::SetFocus() { ::SetFocus(handle_); }

bool Control::Focused() const {
    HWND focus = GetFocus();
    return focus == handle_ || (focus && IsChild(handle_, focus));
}

void Control::SetHint(const std::string& hint) {
    if (owner_) owner_->SetHint(*this, hint);
}

void Control::SetFont(HFONT font) { SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }
