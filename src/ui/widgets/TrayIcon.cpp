#include "ui/widgets/TrayIcon.h"

#include <shellapi.h>

#include <cstring>
#include <utility>

#include "ui/widgets/Application.h"

namespace telvo::widgets {

namespace {

constexpr UINT TrayCallbackMessage = WM_APP + 1;
const WindowClass TrayWindowClass{"TelvoRemoteTrayWindow"};

UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

// The tip for the taskbar, which shows it in a tooltip that takes & for an
// access key (&& shows one &) and, on Windows, ends the text at a tab: each
// & doubled and each tab a blank, so that the tip shows as it is. Cut where
// the next character does not fit into room whole.
std::string TipAsItIs(const std::string& tip, std::size_t room) {
    std::string text;
    for (const char character : tip) {
        const std::size_t size = character == '&' ? 2 : 1;
        if (text.size() + size > room) break;
        if (character == '&') {
            text += "&&";
        } else {
            text += character == '\t' ? ' ' : character;
        }
    }
    return text;
}

}  // namespace

TrayIcon::TrayIcon(int iconResourceId, std::string tip) : iconResource_(iconResourceId), tip_(std::move(tip)) {
    LoadTrayIcon(SystemDpi());
    // A hidden top-level window: message-only windows miss the taskbar's
    // broadcast.
    CreateOwn(TrayWindowClass, WS_EX_TOOLWINDOW, "", WS_POPUP, 0, 0, 0, 0, nullptr);
    TaskbarCreatedMessage();
    Add();
}

// The icon drawn for the small icon's size at dpi (16, 20, 24, 32 pixels
// and so on), kept when the size stays.
void TrayIcon::LoadTrayIcon(int dpi) {
    dpi_ = dpi;
    const int size = SystemMetricForDpi(SM_CXSMICON, dpi);
    if (icon_ && size == iconSize_) return;
    auto* icon = static_cast<HICON>(
        LoadImageA(Application::Instance(), MAKEINTRESOURCEA(iconResource_), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (!icon) ThrowLastError("LoadImage");
    icon_.Reset(icon);
    iconSize_ = size;
}

TrayIcon::~TrayIcon() {
    Remove();
}

void TrayIcon::SetTip(std::string tip) {
    if (tip == tip_) return;
    tip_ = std::move(tip);
    if (!added_) return;
    NOTIFYICONDATAA data = Data();
    data.uFlags = NIF_TIP;
    Shell_NotifyIconA(NIM_MODIFY, &data);
}

NOTIFYICONDATAA TrayIcon::Data() const {
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = Handle();
    data.uID = IconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = icon_.Get();
    const std::string tip = TipAsItIs(tip_, sizeof data.szTip - 1);
    std::memcpy(data.szTip, tip.c_str(), tip.size() + 1);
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

LRESULT TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TrayCallbackMessage) {
        HandleMouse(static_cast<UINT>(lParam));
        return 0;
    }
    if (message == TaskbarCreatedMessage() && message != 0) {
        // A new taskbar holds no icons: ours is added again.
        added_ = false;
        Add();
        return 0;
    }
    if (message == DpiChangedMessage) {
        const int size = iconSize_;
        LoadTrayIcon(HIWORD(wParam));
        if (added_ && iconSize_ != size) {
            NOTIFYICONDATAA data = Data();
            data.uFlags = NIF_ICON;
            Shell_NotifyIconA(NIM_MODIFY, &data);
        }
        return 0;
    }
    return DefaultHandler(message, wParam, lParam);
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

void PopupMenu::AddItem(UINT id, const std::string& caption) { AppendMenuA(menu_.Get(), MF_STRING, id, caption.c_str()); }

UINT PopupMenu::Track(HWND owner, POINT screen) {
    // Without the foreground and the WM_NULL after it, the menu may stay
    // open when the user clicks elsewhere.
    SetForegroundWindow(owner);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu_.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, owner, nullptr));
    PostMessageA(owner, WM_NULL, 0, 0);
    return chosen;
}

}  // namespace telvo::widgets
