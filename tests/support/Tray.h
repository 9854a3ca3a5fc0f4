// The notification area as tests see it from outside: where the first icon
// is, whether one is drawn there, whether the taskbar holds a given icon, and
// where an item of the icon's menu is.
#pragma once

#include <windows.h>

// The middle of the first icon (icons line up from the taskbar's right end).
POINT TrayIconPoint();
// Whether an icon is drawn at the first place (more than one colour there).
bool TrayIconShown();
// Whether the taskbar holds the icon of a window: it accepts a change of it.
bool TrayHoldsIcon(HWND window, UINT id);

// The tray icon's menu: "Receiver...", then "Unload".
enum class TrayMenuItem { Activity = 0, Receiver = 1, Unload = 2 };
inline constexpr int TrayMenuItems = 3;
// The middle of an item of a popup menu window (class #32768) whose items
// are text items of one height, counted from the top. A menu of another
// process cannot be asked for its items; its window's rectangle can.
POINT MenuItemPoint(HWND menu, int item, int items);
inline POINT MenuItemPoint(HWND menu, TrayMenuItem item) {
    return MenuItemPoint(menu, static_cast<int>(item), TrayMenuItems);
}
