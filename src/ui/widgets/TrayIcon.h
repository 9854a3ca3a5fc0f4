// The notification-area icon: an icon with a tooltip, a left-click event and
// a right-button event (for a popup menu). It owns a hidden top-level window
// that receives the icon's messages and the "TaskbarCreated" broadcast, on
// which the icon is added again (the taskbar was re-created). The icon's
// size is the small icon's at the system's DPI; a WM_DPICHANGED of the
// window (the scale of the taskbar's monitor changed) loads it at the new one.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "base/Handles.h"
#include "ui/widgets/MessageWindow.h"

namespace telvo::widgets {

class TrayIcon : private MessageWindow {
public:
    // The icon from an icon resource of the program (Application::Instance),
    // at the small icon size of the system's DPI.
    TrayIcon(int iconResourceId, std::string tip);
    ~TrayIcon() override;

    // The icon's id within its window, as the notification area knows it.
    static constexpr UINT IconId = 1;

    std::function<void()> OnClick;                  // left button pressed and released
    std::function<void(POINT screen)> OnRightButton;  // right button pressed on the icon

    bool Visible() const { return added_; }
    // The pixels of the icon shown, and the DPI it was chosen for.
    int IconSize() const { return iconSize_; }
    int Dpi() const { return dpi_; }
    const std::string& Tip() const { return tip_; }
    // A new tip, shown at once when the icon is there (and kept for when it
    // is added again). It shows as it is (& is no access key), its first 127
    // characters at most (fewer with & in them: the taskbar is given each &
    // twice).
    void SetTip(std::string tip);
    // The hidden window that owns the icon (for SetForegroundWindow before a
    // popup menu, as the shell expects).
    HWND Window() const { return Handle(); }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void HandleMouse(UINT mouseMessage);
    void LoadTrayIcon(int dpi);
    bool Add();
    void Remove();
    NOTIFYICONDATAA Data() const;

    int iconResource_;
    base::IconOwner icon_;
    int iconSize_ = 0;
    int dpi_ = 0;
    std::string tip_;
    bool added_ = false;
    bool leftDown_ = false;
};

// A popup menu of plain items, opened at a screen point; returns the chosen
// item's id or 0 when the user clicked elsewhere.
class PopupMenu {
public:
    PopupMenu();

    void AddItem(UINT id, const std::string& caption);
    UINT Track(HWND owner, POINT screen);
    HMENU Handle() const { return menu_.Get(); }

private:
    base::MenuOwner menu_;
};

}  // namespace telvo::widgets
