#include "ui/PressDisplay.h"

#include <algorithm>

#include "base/Module.h"
#include "ui/widgets/Dpi.h"

namespace telvo::ui {

namespace {

constexpr UINT_PTR HideTimer = 1;
// The design's lengths around the text, at 96 DPI.
constexpr int PaddingX = 16;
constexpr int PaddingY = 6;
constexpr int BottomMargin = 64;  // above the bottom of the work area
constexpr int SideMargin = 16;
constexpr COLORREF Background = RGB(32, 32, 32);
constexpr COLORREF TextColour = RGB(255, 255, 255);
constexpr BYTE Opacity = 224;

}  // namespace

PressDisplay::PressDisplay() {
    owner_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, base::ThisModule(),
                             nullptr);
    if (!owner_) base::ThrowLastError("CreateWindowEx");
    try {
        CreateOwn(widgets::WindowClass{"TelvoPressDisplay"}, ExStyle, "", WS_POPUP, 0, 0, 0, 0, owner_);
    } catch (...) {
        DestroyWindow(owner_);
        throw;
    }
    // Layered: drawn as it paints, slightly see-through.
    SetLayeredWindowAttributes(Handle(), 0, Opacity, LWA_ALPHA);
}

// The owner goes with the display it owns (Windows destroys owned windows
// first); the base then finds the display gone.
PressDisplay::~PressDisplay() { DestroyWindow(owner_); }

void PressDisplay::ShowPress(const std::string& text, HWND inFront) {
    text_ = text;
    if (!inFront) inFront = GetForegroundWindow();
    HMONITOR monitor = MonitorFromWindow(inFront, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfoA(monitor, &info)) work = info.rcWork;

    const int dpi = widgets::MonitorDpi(monitor);
    if (!font_ || dpi != dpi_) {
        HFONT font = CreateFontA(-widgets::ScaleToDpi(TextHeight, dpi), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
        if (!font) base::ThrowLastError("CreateFont");
        font_.Reset(font);
        dpi_ = dpi;
    }

    // The text's size, the frame around it, within the work area.
    RECT size{0, 0, 0, 0};
    if (HDC dc = GetDC(Handle())) {
        const HGDIOBJ old = SelectObject(dc, font_.Get());
        DrawTextA(dc, text_.empty() ? " " : text_.c_str(), -1, &size, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(Handle(), dc);
    }
    const int maxWidth = std::max(1, static_cast<int>(work.right - work.left) - 2 * widgets::ScaleToDpi(SideMargin, dpi));
    const int width = std::min(maxWidth, static_cast<int>(size.right) + 2 * widgets::ScaleToDpi(PaddingX, dpi));
    const int height = static_cast<int>(size.bottom) + 2 * widgets::ScaleToDpi(PaddingY, dpi);
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = std::max(static_cast<int>(work.top),
                             static_cast<int>(work.bottom) - widgets::ScaleToDpi(BottomMargin, dpi) - height);

    // Topmost again at each showing: another topmost window may have come
    // above it meanwhile. Never activated.
    SetWindowPos(Handle(), HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
    // A new press restarts the second.
    SetTimer(Handle(), HideTimer, ShowMilliseconds, nullptr);
}

void PressDisplay::HidePress() {
    KillTimer(Handle(), HideTimer);
    ShowWindow(Handle(), SW_HIDE);
}

bool PressDisplay::Showing() const { return IsWindowVisible(Handle()) != FALSE; }

LRESULT PressDisplay::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (DrawsItself(message, result)) return result;
    switch (message) {
    case WM_TIMER:
        if (wParam == HideTimer) {
            HidePress();
            return 0;
        }
        break;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

void PressDisplay::Paint(HDC canvas) {
    RECT client{};
    GetClientRect(Handle(), &client);
    HBRUSH brush = CreateSolidBrush(Background);
    FillRect(canvas, &client, brush);
    DeleteObject(brush);
    const HGDIOBJ old = SelectObject(canvas, font_.Get());
    SetBkMode(canvas, TRANSPARENT);
    SetTextColor(canvas, TextColour);
    DrawTextA(canvas, text_.c_str(), -1, &client,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(canvas, old);
}

}  // namespace telvo::ui
