#include "VirtualRemoteWindow.h"

#include <windowsx.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "VirtualRemoteLayout.h"
#include "ui/widgets/Application.h"

using namespace telvo::remote;
using namespace telvo::widgets;

namespace {

constexpr const char* SettingsSection = "VirtualRemote";

bool ParseInt(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || parsed < -100000 || parsed > 100000) return false;
    value = static_cast<int>(parsed);
    return true;
}

std::string ReadSetting(const std::string& path, const char* key) {
    char value[64] = {};
    GetPrivateProfileStringA(SettingsSection, key, "", value, sizeof value, path.c_str());
    return value;
}

// Colours of the handset.
constexpr COLORREF BodyTop = RGB(246, 246, 242);
constexpr COLORREF BodyBottom = RGB(220, 220, 214);
constexpr COLORREF BodyOutline = RGB(118, 118, 114);
constexpr COLORREF BodyHighlight = RGB(255, 255, 255);
constexpr COLORREF RockerBack = RGB(204, 204, 198);
constexpr COLORREF PrintColour = RGB(112, 112, 108);
constexpr COLORREF DisabledFace = RGB(228, 228, 224);
constexpr COLORREF DisabledEdge = RGB(200, 200, 196);
constexpr COLORREF DisabledText = RGB(176, 176, 172);

struct ButtonColours {
    COLORREF Face;
    COLORREF Text;
};

ButtonColours ColoursOf(VirtualButtonStyle style) {
    switch (style) {
    case VirtualButtonStyle::Source: return {RGB(196, 202, 214), RGB(20, 20, 24)};
    case VirtualButtonStyle::Power: return {RGB(206, 44, 36), RGB(255, 255, 255)};
    case VirtualButtonStyle::Digit: return {RGB(253, 253, 251), RGB(20, 20, 24)};
    case VirtualButtonStyle::Function: return {RGB(214, 216, 222), RGB(20, 20, 24)};
    case VirtualButtonStyle::Rocker: return {RGB(172, 188, 214), RGB(16, 24, 40)};
    case VirtualButtonStyle::Red: return {RGB(214, 50, 42), RGB(255, 255, 255)};
    case VirtualButtonStyle::Green: return {RGB(44, 160, 72), RGB(255, 255, 255)};
    case VirtualButtonStyle::Yellow: return {RGB(238, 204, 44), RGB(40, 32, 0)};
    case VirtualButtonStyle::Blue: return {RGB(44, 92, 204), RGB(255, 255, 255)};
    }
    return {RGB(214, 216, 222), RGB(0, 0, 0)};
}

COLORREF Scale(COLORREF colour, int percent) {
    auto channel = [percent](int value) { return static_cast<BYTE>(value * percent / 100 > 255 ? 255 : value * percent / 100); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

COLORREF Blend(COLORREF from, COLORREF to, int step, int steps) {
    auto channel = [&](int a, int b) { return static_cast<BYTE>(a + (b - a) * step / steps); };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

constexpr UINT_PTR TrackingTimer = 1;

// Whether the button that the system reports as the left one is down now.
bool LeftButtonDown() {
    const int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// Where the mouse is now. Wine sends a window a move message with an old
// position when the mouse leaves it; a button must not be pressed again by it.
POINT CursorPoint() {
    POINT cursor{};
    GetCursorPos(&cursor);
    return cursor;
}

// Where the mouse was when the message being handled was sent.
POINT MessageScreenPoint() {
    const DWORD position = GetMessagePos();
    return {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
}

RECT ToRect(const VirtualRemoteRect& rect) { return {rect.Left, rect.Top, rect.Right, rect.Bottom}; }

// A rounded rectangle filled with one colour and edged with another.
void Rounded(HDC dc, const RECT& rect, int radius, COLORREF fill, COLORREF edge) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, radius, radius);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void Text(HDC dc, const char* text, RECT rect, HFONT font, COLORREF colour, UINT format) {
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, colour);
    DrawTextA(dc, text, -1, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

HFONT MakeFont(int height, int weight) {
    return CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
}

}  // namespace

VirtualRemoteSettings ReadVirtualRemoteSettings(const std::string& path, bool plainCodesNow) {
    VirtualRemoteSettings settings;
    const std::string wanted = ReadSetting(path, "Interface");
    if (_stricmp(wanted.c_str(), "plain") == 0) {
        settings.PlainCodesNextRun = true;
    } else if (_stricmp(wanted.c_str(), "ready-flag") == 0) {
        settings.PlainCodesNextRun = false;
    } else {
        settings.PlainCodesNextRun = plainCodesNow;
    }
    settings.HasPosition = ParseInt(ReadSetting(path, "Left").c_str(), settings.Left) &&
                           ParseInt(ReadSetting(path, "Top").c_str(), settings.Top);
    return settings;
}

bool WriteVirtualRemoteSettings(const std::string& path, const VirtualRemoteSettings& settings) {
    std::string text = std::string("[") + SettingsSection + "]\r\nInterface=" +
                       (settings.PlainCodesNextRun ? "plain" : "ready-flag") + "\r\n";
    if (settings.HasPosition)
        text += "Left=" + std::to_string(settings.Left) + "\r\nTop=" + std::to_string(settings.Top) + "\r\n";
    const std::string temporary = path + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool complete = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                          written == text.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (complete &&
        MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temporary.c_str());
    return false;
}

VirtualRemoteWindow::VirtualRemoteWindow(std::string settingsPath, bool plainCodes)
    : settingsPath_(std::move(settingsPath)),
      receiver_(plainCodes),
      settings_(ReadVirtualRemoteSettings(settingsPath_, plainCodes)) {
    // The error box of this library, should one of its messages fail.
    Application::SetTitle(VirtualRemoteCaption);
    labelFont_ = MakeFont(11, FW_NORMAL);
    digitFont_ = MakeFont(13, FW_BOLD);
    titleFont_ = MakeFont(11, FW_BOLD);

    // No frame, and no taskbar button: a tool window, and owned by a hidden
    // window, since Wine's taskbar shows unowned tool windows too.
    owner_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Application::Instance(), nullptr);
    try {
        CreateOwn(WindowClass{VirtualRemoteClassName}, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                  VirtualRemoteCaption, WS_POPUP, 0, 0, VirtualRemoteWidth, VirtualRemoteHeight, owner_);
    } catch (...) {
        // Called by the program's poll: nothing may leave this library.
        Application::HandleException();
        return;
    }
    SetWindowRgn(Handle(),
                 CreateRoundRectRgn(0, 0, VirtualRemoteWidth + 1, VirtualRemoteHeight + 1,
                                    2 * VirtualRemoteCornerRadius, 2 * VirtualRemoteCornerRadius),
                 FALSE);
    PlaceWindow();
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

VirtualRemoteWindow::~VirtualRemoteWindow() {
    // Unloaded on another thread, the windows cannot be destroyed from here.
    if (Handle() && GetWindowThreadProcessId(Handle(), nullptr) == GetCurrentThreadId()) DestroyWindow(Handle());
    if (owner_ && GetWindowThreadProcessId(owner_, nullptr) == GetCurrentThreadId()) DestroyWindow(owner_);
    DeleteObject(labelFont_);
    DeleteObject(digitFont_);
    DeleteObject(titleFont_);
}

// The stored place when enough of the window would be on the screen to grab
// it again; otherwise the top right corner of the work area.
void VirtualRemoteWindow::PlaceWindow() {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int left = work.right - VirtualRemoteWidth - 16;
    int top = work.top + 16;
    if (settings_.HasPosition) {
        const RECT wanted = {settings_.Left, settings_.Top, settings_.Left + VirtualRemoteWidth,
                             settings_.Top + VirtualRemoteHeight};
        RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
        screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        RECT visible{};
        if (IntersectRect(&visible, &wanted, &screen) && visible.right - visible.left >= 48 &&
            visible.bottom - visible.top >= 48) {
            left = settings_.Left;
            top = settings_.Top;
        }
    }
    SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::int32_t VirtualRemoteWindow::GetRemoteData() {
    const bool hadCode = receiver_.HasCode();
    const std::int32_t value = receiver_.GetRemoteData();
    // A short press has been read: the lamp goes out.
    if (Handle() && hadCode != receiver_.HasCode()) InvalidateRect(Handle(), nullptr, FALSE);
    return value;
}

LRESULT VirtualRemoteWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; DrawsItself(message, result)) return result;
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click must leave the foreground window and its focus alone.
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
        MouseDown(MessageScreenPoint());
        return 0;
    case WM_MOUSEMOVE:
        // The button may have been let go where this window heard nothing of it.
        if (wParam & MK_LBUTTON)
            MouseMove(CursorPoint());
        else
            MouseUp(CursorPoint());
        return 0;
    case WM_LBUTTONUP:
        MouseUp(MessageScreenPoint());
        return 0;
    case WM_TIMER:
        if (wParam == TrackingTimer) FollowMouse();
        return 0;
    case WM_CAPTURECHANGED:
        // Taken by another window of this thread (a menu, say).
        EndTracking(false, POINT{});
        return 0;
    case WM_DESTROY:
        tracking_ = Tracking::None;
        receiver_.Release();
        return 0;
    default:
        return DefaultHandler(message, wParam, lParam);
    }
}

POINT VirtualRemoteWindow::ClientPoint(POINT screen) const {
    ScreenToClient(Handle(), &screen);
    return screen;
}

void VirtualRemoteWindow::MouseDown(POINT screen) {
    // A release that the window has not heard of yet.
    EndTracking(false, screen);
    const POINT point = ClientPoint(screen);
    const ButtonIndex button = VirtualRemoteButtonAt(point.x, point.y);
    if (button != NoButton) {
        if (!receiver_.CanPress(button)) return;
        tracking_ = Tracking::Button;
        trackedButton_ = button;
        receiver_.Press(button);
    } else if (VirtualRemotePlainSwitch.Contains(point.x, point.y)) {
        tracking_ = Tracking::Switch;
        switchPushed_ = true;
    } else {
        // Anywhere else on the body the handset is dragged.
        tracking_ = Tracking::Drag;
        dragged_ = false;
        RECT place{};
        GetWindowRect(Handle(), &place);
        dragOffset_ = {screen.x - place.left, screen.y - place.top};
    }
    // A window that is not in front may not get the mouse's messages once
    // the mouse has left it (Wine gives the capture only to the foreground
    // thread), so a timer follows the mouse as well until it is let go.
    SetCapture(Handle());
    releasedSince_ = 0;
    SetTimer(Handle(), TrackingTimer, 15, nullptr);
    Redraw();
}

void VirtualRemoteWindow::MouseMove(POINT screen) {
    const POINT point = ClientPoint(screen);
    switch (tracking_) {
    case Tracking::Button: {
        // Sliding off a button lets it go, as lifting the finger would; it
        // takes a new click to press it again.
        if (receiver_.Held() == NoButton ||
            VirtualRemoteButtons[trackedButton_].Rect.Contains(point.x, point.y))
            return;
        receiver_.Release();
        Redraw();
        return;
    }
    case Tracking::Switch: {
        const bool inside = VirtualRemotePlainSwitch.Contains(point.x, point.y);
        if (inside == switchPushed_) return;
        switchPushed_ = inside;
        Redraw();
        return;
    }
    case Tracking::Drag: {
        RECT place{};
        GetWindowRect(Handle(), &place);
        const int left = screen.x - dragOffset_.x;
        const int top = screen.y - dragOffset_.y;
        if (left == place.left && top == place.top) return;
        SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        dragged_ = true;
        return;
    }
    case Tracking::None:
        return;
    }
}

void VirtualRemoteWindow::FollowMouse() {
    const POINT cursor = CursorPoint();
    if (LeftButtonDown()) {
        releasedSince_ = 0;
        MouseMove(cursor);
        return;
    }
    // Perhaps let go where the window got no message of it. Under Wine the
    // state of the mouse buttons was seen lagging behind injected input, so
    // it must say "up" for a while before it counts.
    if (tracking_ != Tracking::Drag) MouseMove(cursor);
    if (!releasedSince_) {
        releasedSince_ = GetTickCount();
        if (!releasedSince_) releasedSince_ = 1;
        releasedAt_ = cursor;
    } else if (GetTickCount() - releasedSince_ >= 100) {
        MouseUp(releasedAt_);
    }
}

void VirtualRemoteWindow::MouseUp(POINT screen) {
    // The handset follows the mouse to where it was let go.
    if (tracking_ == Tracking::Drag) MouseMove(screen);
    EndTracking(true, screen);
}

void VirtualRemoteWindow::EndTracking(bool commit, POINT screen) {
    const Tracking was = tracking_;
    if (was == Tracking::None) return;
    tracking_ = Tracking::None;
    KillTimer(Handle(), TrackingTimer);
    if (GetCapture() == Handle()) ReleaseCapture();
    switch (was) {
    case Tracking::Button:
        receiver_.Release();
        trackedButton_ = NoButton;
        break;
    case Tracking::Switch: {
        switchPushed_ = false;
        const POINT point = ClientPoint(screen);
        if (commit && VirtualRemotePlainSwitch.Contains(point.x, point.y)) {
            settings_.PlainCodesNextRun = !settings_.PlainCodesNextRun;
            SaveSettings();
        }
        break;
    }
    case Tracking::Drag:
        if (dragged_) {
            RECT place{};
            GetWindowRect(Handle(), &place);
            settings_.HasPosition = true;
            settings_.Left = place.left;
            settings_.Top = place.top;
            SaveSettings();
        }
        break;
    case Tracking::None:
        break;
    }
    Redraw();
}

void VirtualRemoteWindow::SaveSettings() {
    settingsSaveFailed_ = !WriteVirtualRemoteSettings(settingsPath_, settings_);
}

void VirtualRemoteWindow::Redraw() {
    if (!Handle()) return;
    // At once: a press must show while the button is held, not at the next
    // idle moment of the queue.
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
}

void VirtualRemoteWindow::Paint(HDC dc) {
    SetBkMode(dc, TRANSPARENT);

    DrawBody(dc);
    for (int button = 0; button < ButtonCount; ++button) DrawButton(dc, static_cast<ButtonIndex>(button));
    DrawSwitch(dc);
    const char* status = settingsSaveFailed_     ? "Could not save avertv32.ini"
                         : receiver_.PlainCodes() ? "Now: plain codes"
                                                  : "Now: ready-flag codes";
    Text(dc, status, ToRect(VirtualRemoteStatusLine), labelFont_, PrintColour, DT_CENTER | DT_VCENTER);
}

void VirtualRemoteWindow::DrawBody(HDC dc) const {
    // A light body, a little darker towards the bottom.
    for (int y = 0; y < VirtualRemoteHeight; ++y) {
        HBRUSH band = CreateSolidBrush(Blend(BodyTop, BodyBottom, y, VirtualRemoteHeight));
        RECT line = {0, y, VirtualRemoteWidth, y + 1};
        FillRect(dc, &line, band);
        DeleteObject(band);
    }
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN outline = CreatePen(PS_SOLID, 1, BodyOutline);
    HPEN highlight = CreatePen(PS_SOLID, 1, BodyHighlight);
    HGDIOBJ oldPen = SelectObject(dc, highlight);
    const int diameter = 2 * VirtualRemoteCornerRadius;
    RoundRect(dc, 1, 1, VirtualRemoteWidth - 1, VirtualRemoteHeight - 1, diameter - 2, diameter - 2);
    SelectObject(dc, outline);
    RoundRect(dc, 0, 0, VirtualRemoteWidth, VirtualRemoteHeight, diameter, diameter);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(outline);
    DeleteObject(highlight);

    // The infrared lamp lights while the receiver has a code to report.
    const bool lit = receiver_.HasCode();
    RECT lamp = ToRect(VirtualRemoteLamp);
    if (lit) {
        RECT glow = {lamp.left - 3, lamp.top - 3, lamp.right + 3, lamp.bottom + 3};
        HBRUSH glowBrush = CreateSolidBrush(RGB(255, 200, 190));
        HGDIOBJ old = SelectObject(dc, glowBrush);
        HGDIOBJ oldGlowPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, glow.left, glow.top, glow.right, glow.bottom);
        SelectObject(dc, oldGlowPen);
        SelectObject(dc, old);
        DeleteObject(glowBrush);
    }
    {
        HBRUSH brush = CreateSolidBrush(lit ? RGB(255, 64, 40) : RGB(104, 48, 44));
        HPEN pen = CreatePen(PS_SOLID, 1, lit ? RGB(170, 30, 20) : RGB(70, 36, 34));
        HGDIOBJ old = SelectObject(dc, brush);
        HGDIOBJ oldLampPen = SelectObject(dc, pen);
        Ellipse(dc, lamp.left, lamp.top, lamp.right, lamp.bottom);
        SelectObject(dc, oldLampPen);
        SelectObject(dc, old);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    Text(dc, "virtual remote", ToRect(VirtualRemoteTitle), titleFont_, PrintColour, DT_CENTER | DT_VCENTER);

    // A darker bed under each rocker of two.
    for (int first : {27, 29}) {
        const VirtualRemoteRect& upper = VirtualRemoteButtons[first].Rect;
        const VirtualRemoteRect& lower = VirtualRemoteButtons[first + 1].Rect;
        Rounded(dc, {upper.Left - 4, upper.Top - 4, upper.Right + 4, lower.Bottom + 6}, 22, RockerBack,
                Scale(RockerBack, 90));
    }
}

void VirtualRemoteWindow::DrawButton(HDC dc, ButtonIndex button) const {
    const VirtualButtonPlace& place = VirtualRemoteButtons[button];
    RECT rect = ToRect(place.Rect);
    const char* name = ButtonCatalogue[button].DisplayName;
    const bool digit = place.Style == VirtualButtonStyle::Digit;
    const int radius = digit ? 14 : 10;
    HFONT font = digit ? digitFont_ : labelFont_;

    if (!receiver_.CanPress(button)) {
        // No code in this interface: flat and greyed.
        Rounded(dc, rect, radius, DisabledFace, DisabledEdge);
        Text(dc, name, rect, font, DisabledText, DT_CENTER | DT_VCENTER);
        return;
    }
    const ButtonColours colours = ColoursOf(place.Style);
    if (receiver_.Held() == button) {
        // Pressed: sunk onto its shadow, darker.
        OffsetRect(&rect, 0, 2);
        Rounded(dc, rect, radius, Scale(colours.Face, 82), Scale(colours.Face, 55));
        OffsetRect(&rect, 1, 1);
        Text(dc, name, rect, font, colours.Text, DT_CENTER | DT_VCENTER);
        return;
    }
    RECT shadow = rect;
    OffsetRect(&shadow, 0, 2);
    Rounded(dc, shadow, radius, Scale(colours.Face, 58), Scale(colours.Face, 58));
    Rounded(dc, rect, radius, colours.Face, Scale(colours.Face, 68));
    // A gleam along the top edge.
    HPEN gleam = CreatePen(PS_SOLID, 1, Scale(colours.Face, 112));
    HGDIOBJ oldPen = SelectObject(dc, gleam);
    MoveToEx(dc, rect.left + radius / 2, rect.top + 1, nullptr);
    LineTo(dc, rect.right - radius / 2, rect.top + 1);
    SelectObject(dc, oldPen);
    DeleteObject(gleam);
    Text(dc, name, rect, font, colours.Text, DT_CENTER | DT_VCENTER);
}

void VirtualRemoteWindow::DrawSwitch(HDC dc) const {
    const VirtualRemoteRect& area = VirtualRemotePlainSwitch;
    const int boxTop = area.CentreY() - 6;
    RECT box = {area.Left, boxTop, area.Left + 13, boxTop + 13};
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (settings_.PlainCodesNextRun) state |= DFCS_CHECKED;
    if (switchPushed_) state |= DFCS_PUSHED;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    RECT label = {area.Left + 19, area.Top, area.Right, area.Bottom};
    Text(dc, "Plain codes next run", label, labelFont_, RGB(24, 24, 24), DT_LEFT | DT_VCENTER);
}
