// The controls of a form as the layout tests compare them with the design:
// class, text, place and size in the client area, and whether Tab stops.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "UserDriver.h"

struct ControlLayout {
    std::string className;
    std::string text;
    RECT bounds;  // left, top, right, bottom in the client area
    bool tabStop;

    bool operator==(const ControlLayout& other) const {
        return _stricmp(className.c_str(), other.className.c_str()) == 0 && text == other.text &&
               EqualRect(&bounds, &other.bounds) && tabStop == other.tabStop;
    }
};

inline void PrintTo(const ControlLayout& layout, std::ostream* out) {
    *out << layout.className << " \"" << layout.text << "\" at " << layout.bounds.left << ", " << layout.bounds.top
         << "; " << (layout.bounds.right - layout.bounds.left) << " x " << (layout.bounds.bottom - layout.bounds.top)
         << (layout.tabStop ? " tab stop" : "");
}

// The direct children of a form in window order (the order Tab follows).
inline std::vector<ControlLayout> Children(HWND form) {
    std::vector<ControlLayout> children;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT bounds{};
        GetWindowRect(child, &bounds);
        MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&bounds), 2);
        const bool tabStop = (GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) != 0;
        children.push_back(ControlLayout{ClassName(child), WindowText(child), bounds, tabStop});
    }
    return children;
}

// Every control of a form but one is in the controls' font: "MS Sans Serif",
// 11 pixels high.
inline void ExpectDefaultFont(HWND form, HWND except = nullptr) {
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == except) continue;
        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_STREQ(font.lfFaceName, "MS Sans Serif") << WindowText(child);
        EXPECT_EQ(font.lfHeight, -11) << WindowText(child);
    }
}
