#include "ui/widgets/KeyCapture.h"

#include <algorithm>
#include <vector>

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

namespace {

const WindowClass CaptureClass{"TelvoKeyCapture"};
// Asks the field to hand on the events that the hook kept from the system.
constexpr UINT HandKeptEventsMessage = WM_APP + 1;
// More events than a user types between two messages; beyond it the oldest go.
constexpr std::size_t MostEvents = 256;
constexpr int TextMargin = 3;

// The modifiers whose holds the field follows, as it hands them on.
constexpr std::uint8_t Modifiers[] = {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN};

bool IsModifier(std::uint8_t key) {
    return std::find(std::begin(Modifiers), std::end(Modifiers), key) != std::end(Modifiers);
}

std::uint8_t GenericKey(std::uint8_t key) {
    switch (key) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return key;
    }
}

// ANSI text of UTF-16 units; empty when the code page lacks a character.
std::string AnsiText(const std::wstring& units) {
    std::string ansi(units.size() * 2, '\0');
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units.data(), static_cast<int>(units.size()),
                                           ansi.data(), static_cast<int>(ansi.size()), nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return {};
    ansi.resize(static_cast<std::size_t>(length));
    return ansi;
}

}  // namespace

KeyCapture::~KeyCapture() { StopHook(); }

void KeyCapture::Create(Form& form, int left, int top, int width, int height) {
    CreateChild(form, CaptureClass, WS_TABSTOP, WS_EX_CLIENTEDGE, left, top, width, height);
}

void KeyCapture::Show(const std::string& text) {
    if (text == shown_) return;
    shown_ = text;
    // Also the window's text, which other programs (and tests) can read.
    SetWindowTextA(Handle(), text.c_str());
    InvalidateRect(Handle(), nullptr, FALSE);
}

void KeyCapture::SetHint(const std::string& hint) {
    hint_ = hint;
    InvalidateRect(Handle(), nullptr, FALSE);
}

bool KeyCapture::SystemTakes(std::uint8_t key, bool altDown, bool ctrlDown, bool windowsDown) {
    // With a Windows key down every key is a shortcut of the system's.
    if (windowsDown) return true;
    switch (key) {
    case VK_LWIN:
    case VK_RWIN:
    case VK_SNAPSHOT:
    case VK_APPS:
    case VK_PAUSE:
    case VK_CANCEL:  // Ctrl+Pause (Break)
        return true;
    case VK_TAB:
        return altDown;
    case VK_ESCAPE:
        return altDown || ctrlDown;
    default:
        // The browser, volume, media and launch keys, which become
        // WM_APPCOMMAND; F13 to F24.
        return (key >= VK_BROWSER_BACK && key <= VK_LAUNCH_APP2) || (key >= VK_F13 && key <= VK_F24);
    }
}

void KeyCapture::StartHook() {
    if (attached_) return;
    {
        const std::lock_guard<std::mutex> lock(lock_);
        // The modifiers already down when the field takes the focus.
        for (const int key : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU,
                              VK_RMENU, VK_LWIN, VK_RWIN}) {
            down_[key] = GetAsyncKeyState(key) < 0;
        }
        // The releases of keys kept before went to the system meanwhile.
        std::fill(std::begin(keptDown_), std::end(keptDown_), false);
        events_.clear();
    }
    field_ = Handle();
    root_ = GetAncestor(Handle(), GA_ROOT);
    thread_ = GetCurrentThreadId();
    // Without the hook (refused) the field still records every key that
    // reaches it; only the system keeps its own.
    attached_ = base::KeyboardHook::Attach(*this);
}

void KeyCapture::StopHook() {
    if (!attached_) return;
    base::KeyboardHook::Detach(*this);
    attached_ = false;
    const std::lock_guard<std::mutex> lock(lock_);
    events_.clear();
}

// Called on the hook thread before a key event reaches any queue.
bool KeyCapture::OnKey(const base::HookedKey& event) {
    const std::uint8_t key = event.VirtualKey;
    const bool up = event.Up;
    // The field in front with the focus, asked of its thread without a message.
    GUITHREADINFO focus{};
    focus.cbSize = sizeof focus;
    const bool ours = GetForegroundWindow() == root_ && GetGUIThreadInfo(thread_, &focus) && focus.hwndFocus == field_;
    const std::lock_guard<std::mutex> lock(lock_);
    const bool altDown = event.AltDown || down_[VK_MENU] || down_[VK_LMENU] || down_[VK_RMENU];
    const bool ctrlDown = down_[VK_CONTROL] || down_[VK_LCONTROL] || down_[VK_RCONTROL];
    const bool windowsDown = down_[VK_LWIN] || down_[VK_RWIN];
    bool keep = false;
    if (up) {
        // The release of a key kept from the system is kept too.
        keep = keptDown_[key];
        keptDown_[key] = false;
    } else if (ours && SystemTakes(key, altDown, ctrlDown, windowsDown)) {
        keep = true;
        keptDown_[key] = true;
    }
    down_[key] = !up;
    if (!ours) return keep;
    LPARAM info = 1 | static_cast<LPARAM>(event.ScanCode & 0xFF) << 16;
    if (event.Extended) info |= 1 << 24;
    if (up) info |= static_cast<LPARAM>(0xC0000000u);
    events_.push_back({key, up, keep, info});
    if (events_.size() > MostEvents) events_.pop_front();
    if (keep) PostMessageA(field_, HandKeptEventsMessage, 0, 0);
    return keep;
}

// A key message: the events the hook kept before this key go first, in
// their place. A posted message can overtake input still waiting in the
// queue, so the kept events are handed on only here, or by a message
// posted once the field has taken every key before them.
void KeyCapture::KeyMessage(std::uint8_t key, bool up, LPARAM info) {
    std::vector<HookEvent> kept;
    {
        const std::lock_guard<std::mutex> lock(lock_);
        std::size_t match = 0;
        while (match < events_.size() &&
               (events_[match].Kept || GenericKey(events_[match].Key) != key || events_[match].Up != up)) {
            ++match;
        }
        if (match < events_.size()) {
            // Events before it that came as no message (the system took them
            // after the hook) are gone.
            for (std::size_t i = 0; i < match; ++i) {
                if (events_.front().Kept) kept.push_back(events_.front());
                events_.pop_front();
            }
            events_.pop_front();
        }
    }
    for (const HookEvent& event : kept) Deliver(GenericKey(event.Key), event.Up, event.Info, false);
    Deliver(key, up, info, true);
    const std::lock_guard<std::mutex> lock(lock_);
    if (!events_.empty() && events_.front().Kept) PostMessageA(Handle(), HandKeptEventsMessage, 0, 0);
}

void KeyCapture::HandKeptEvents() {
    for (;;) {
        HookEvent event{};
        {
            const std::lock_guard<std::mutex> lock(lock_);
            if (events_.empty() || !events_.front().Kept) return;
            event = events_.front();
            events_.pop_front();
        }
        Deliver(GenericKey(event.Key), event.Up, event.Info, false);
    }
}

void KeyCapture::Deliver(std::uint8_t key, bool up, LPARAM info, bool queued) {
    if (up) {
        delivered_[key] = false;
        if (OnKeyUp) OnKeyUp(key, info);
        return;
    }
    FindMissedReleases(key);
    if (IsModifier(key)) delivered_[key] = true;
    if (OnKeyDown) OnKeyDown(key, info);
    // A key that came through the queue has had its characters posted by
    // now; a key kept from the system typed none.
    if (queued) TakeCharacters();
}

// The keyboard's state read again before a key press: a modifier handed on
// as down that is up, with no release of it on the way, was let go where the
// field could not see it.
void KeyCapture::FindMissedReleases(std::uint8_t pressed) {
    for (const std::uint8_t key : Modifiers) {
        if (!delivered_[key] || key == pressed) continue;
        {
            const std::lock_guard<std::mutex> lock(lock_);
            bool down = false;
            if (attached_) {
                // The system's state runs ahead of the field, as the hook
                // does, whose list holds the events still to come (a release,
                // or a new press the hook thread has just seen); it never
                // learns of a key the hook kept from it.
                down = GetAsyncKeyState(key) < 0 || keptDown_[key] || Pending(key);
            } else {
                // Without the hook, the state as of the key message being handled.
                down = GetKeyState(key) < 0;
            }
            if (down) continue;
            // The hook's view too, by which it chooses what the system may have.
            down_[key] = false;
            if (key <= VK_MENU) {
                const int left = VK_LSHIFT + 2 * (key - VK_SHIFT);  // VK_LSHIFT, VK_LCONTROL, VK_LMENU
                down_[left] = down_[left + 1] = false;
            }
        }
        delivered_[key] = false;
        if (OnReleaseMissed) OnReleaseMissed(key);
    }
}

bool KeyCapture::Pending(std::uint8_t key) const {
    return std::any_of(events_.begin(), events_.end(),
                       [key](const HookEvent& event) { return GenericKey(event.Key) == key; });
}

// The focus back: the hook set again, and the modifiers held now (pressed
// while another window had the focus) handed on as presses.
void KeyCapture::FocusGained() {
    StartHook();
    for (const std::uint8_t key : Modifiers) {
        if (delivered_[key] || GetAsyncKeyState(key) >= 0) continue;
        LPARAM info = 1 | static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC) & 0xFF) << 16;
        if (key == VK_LWIN || key == VK_RWIN) info |= 1 << 24;
        delivered_[key] = true;
        if (OnKeyDown) OnKeyDown(key, info);
    }
}

// The focus gone: the releases of the keys held now go elsewhere.
void KeyCapture::FocusLost() {
    StopHook();
    leadByte_ = -1;
    std::fill(std::begin(delivered_), std::end(delivered_), false);
    if (OnFocusLost) OnFocusLost();
}

// The characters TranslateMessage posted for the key just handled, taken
// as UTF-16 so that one missing from the ANSI code page is known as such.
void KeyCapture::TakeCharacters() {
    std::wstring units;
    bool dead = false;
    MSG message;
    for (const UINT first : {static_cast<UINT>(WM_CHAR), static_cast<UINT>(WM_SYSCHAR)}) {
        while (PeekMessageW(&message, Handle(), first, first + 1, PM_REMOVE)) {
            if (message.message == first) {
                units += static_cast<wchar_t>(message.wParam);
            } else {
                dead = true;
            }
        }
    }
    if (dead && OnDeadKey) OnDeadKey();
    if (!units.empty() && OnCharacter) OnCharacter(AnsiText(units));
}

// A character that came without a key of its own, as ANSI bytes.
void KeyCapture::Character(UINT message, WPARAM wParam) {
    if (message == WM_DEADCHAR || message == WM_SYSDEADCHAR) {
        if (OnDeadKey) OnDeadKey();
        return;
    }
    const auto byte = static_cast<char>(wParam & 0xFF);
    std::string text(1, byte);
    if (leadByte_ >= 0) {
        text.insert(text.begin(), static_cast<char>(leadByte_));
        leadByte_ = -1;
    } else if (IsDBCSLeadByte(static_cast<BYTE>(byte))) {
        leadByte_ = static_cast<unsigned char>(byte);
        return;
    }
    if (OnCharacter) OnCharacter(text);
}

LRESULT KeyCapture::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; DrawsItself(message, result)) return result;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        KeyMessage(static_cast<std::uint8_t>(wParam), message == WM_KEYUP || message == WM_SYSKEYUP, lParam);
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        Character(message, wParam);
        return 0;
    case HandKeptEventsMessage:
        HandKeptEvents();
        return 0;
    case WM_SETFOCUS:
        FocusGained();
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        FocusLost();
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        ::SetFocus(Handle());
        return 0;
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

void KeyCapture::Paint(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    SelectObject(dc, Application::DefaultFont(Dpi()));
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));

    const bool empty = shown_.empty();
    const std::string& text = empty ? hint_ : shown_;
    RECT box = client;
    InflateRect(&box, -Scaled(TextMargin), -Scaled(TextMargin));
    const UINT format = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
    // A long recording shows its end, where the keys come in.
    RECT measured = box;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    RECT place = box;
    if (measured.bottom > box.bottom) OffsetRect(&place, 0, box.bottom - measured.bottom);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(empty ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &place, format);
    SelectClipRgn(dc, nullptr);
    if (GetFocus() == Handle()) {
        RECT focus = client;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace telvo::widgets
