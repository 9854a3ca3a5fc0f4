/*
 * Finds screen points and icon state from window rectangles, screen pixels and the shell's answer
 * to a change, without asking the owning program.
 */
#include "support/Tray.h"

#include <shellapi.h>

#include <set>

POINT TrayIconPoint() {
    HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
    RECT bounds{};
    GetWindowRect(tray, &bounds);
    // Each small icon with a 2-pixel border.
    const int iconWidth = GetSystemMetrics(SM_CXSMICON) + 4;
    return POINT{bounds.right - iconWidth / 2, (bounds.top + bounds.bottom) / 2};
}

bool TrayIconShown() {
    const POINT centre = TrayIconPoint();
    HDC screen = GetDC(nullptr);
    // Collects the colours of a 13 by 13 pixel square; an area of one colour counts as no icon.
    std::set<COLORREF> colours;
    for (int y = centre.y - 6; y <= centre.y + 6; ++y) {
        for (int x = centre.x - 6; x <= centre.x + 6; ++x) colours.insert(GetPixel(screen, x, y));
    }
    ReleaseDC(nullptr, screen);
    return colours.size() > 1;
}

bool TrayHoldsIcon(HWND window, UINT id) {
    // A change of nothing: refused only for an icon the taskbar does not hold.
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

POINT MenuItemPoint(HWND menu, int item, int items) {
    RECT client{};
    GetClientRect(menu, &client);
    // The division drops the remainder: 45 pixels for 2 items give 22, so item 1 is aimed at 33
    // below the top.
    const int height = (client.bottom - client.top) / items;
    POINT point{(client.left + client.right) / 2, client.top + item * height + height / 2};
    ClientToScreen(menu, &point);
    return point;
}
