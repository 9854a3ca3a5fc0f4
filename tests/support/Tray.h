// The notification area as tests see it from outside: where the first icon
// is, whether one is drawn there, and whether the taskbar holds a given icon.
#pragma once

#include <windows.h>

// The middle of the first icon (icons line up from the taskbar's right end).
POINT TrayIconPoint();
// Whether an icon is drawn at the first place (more than one colour there).
bool TrayIconShown();
// Whether the taskbar holds the icon of a window: it accepts a change of it.
bool TrayHoldsIcon(HWND window, UINT id);
