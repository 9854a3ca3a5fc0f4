// The notification-area icon: an icon with a tooltip, a left-click event and
// a right-button event (for a popup menu). It owns a hidden top-level window
// that receives the icon's messages and the "TaskbarCreated" broadcast, on
// which the icon is added again (the taskbar was re-created).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

class TrayIcon {
public:
    TrayIcon(HICON icon, std::string tip);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    std::function<void()> OnClick;                  // left button pressed and released
    std::function<void(POINT screen)> OnRightButton;  // right button pressed on the icon

    bool Visible() const { return added_; }
    // The hidden window that owns the icon (for SetForegroundWindow before a
    // popup menu, as the shell expects).
    HWND Window() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void HandleMouse(UINT mouseMessage);
    bool Add();
    void Remove();
    NOTIFYICONDATAA Data() const;

    HWND window_ = nullptr;
    HICON icon_;
    std::string tip_;
    bool added_ = false;
    bool leftDown_ = false;
};

// A popup menu of plain items, opened at a screen point; returns the chosen
// item's id or 0 when the user clicked elsewhere.
class PopupMenu {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    void AddItem(UINT id, const std::string& caption);
    UINT Track(HWND owner, POINT screen);
    HMENU Handle() const { return menu_; }

private:
    HMENU menu_;
};
