#include "ui/widgets/TrayIcon.h"

#include <shellapi.h>

#include <cstring>

#include "ui/widgets/Application.h"

namespace {

constexpr UINT TrayCallbackMessage = WM_APP + 1;
constexpr UINT TrayIconId = 1;
const char* const TrayWindowClass = "TelvoRemoteTrayWindow";

UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

}  // namespace

TrayIcon::TrayIcon(HICON icon, std::string tip) : icon_(icon), tip_(std::move(tip)) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    if (!GetClassInfoA(instance, TrayWindowClass, &windowClass)) {
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = TrayWindowClass;
        RegisterClassA(&windowClass);
    }
    // A hidden top-level window: message-only windows miss the taskbar's
    // broadcast.
    window_ =
        CreateWindowExA(WS_EX_TOOLWINDOW, TrayWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
    TaskbarCreatedMessage();
    Add();
}

TrayIcon::~TrayIcon() {
    Remove();
    if (window_) DestroyWindow(window_);
}

NOTIFYICONDATAA TrayIcon::Data() const {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = TrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = icon_;
    std::strncpy(data.szTip, tip_.c_str(), sizeof data.szTip - 1);
    return data;
}

bool TrayIcon::Add() {
    NOTIFYICONDATAA data = Data();
    added_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
    // A taskbar that still holds the icon (the message came from elsewhere)
    // refuses a second add: the icon is there, so it is brought up to date.
    if (!added_) added_ = Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
    return added_;
}

void TrayIcon::Remove() {
    if (!added_) return;
    NOTIFYICONDATAA data = Data();
    Shell_NotifyIconA(NIM_DELETE, &data);
    added_ = false;
}

LRESULT CALLBACK TrayIcon::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TrayIcon*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == TrayCallbackMessage) {
        try {
            self->HandleMouse(static_cast<UINT>(lParam));
        } catch (...) {
            Application::HandleException();
        }
        return 0;
    }
    if (self && message == TaskbarCreatedMessage() && message != 0) {
        self->added_ = false;
        self->Add();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void TrayIcon::HandleMouse(UINT mouseMessage) {
    switch (mouseMessage) {
        case WM_LBUTTONDOWN:
            leftDown_ = true;
            break;
        case WM_LBUTTONUP:
            if (leftDown_) {
                leftDown_ = false;
                if (OnClick) OnClick();
            }
            break;
        case WM_RBUTTONDOWN:
            if (OnRightButton) {
                POINT point;
                GetCursorPos(&point);
                OnRightButton(point);
            }
            break;
        default:
            break;
    }
}

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

PopupMenu::~PopupMenu() { DestroyMenu(menu_); }

void PopupMenu::AddItem(UINT id, const std::string& caption) { AppendMenuA(menu_, MF_STRING, id, caption.c_str()); }

UINT PopupMenu::Track(HWND owner, POINT screen) {
    // Without the foreground and the WM_NULL after it, the menu may stay
    // open when the user clicks elsewhere.
    SetForegroundWindow(owner);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, owner, nullptr));
    PostMessageA(owner, WM_NULL, 0, 0);
    return chosen;
}
