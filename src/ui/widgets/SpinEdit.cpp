#include "ui/widgets/SpinEdit.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <string>

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"
#include "text/DecimalInteger.h"

namespace telvo::widgets {

namespace {
constexpr int ButtonWidth = 15;
}

void SpinEdit::Create(Form& form, int left, int top, int width, int height, int minValue, int maxValue, int value) {
    minValue_ = minValue;
    maxValue_ = maxValue;
    CreateChild(form, "Edit", WS_TABSTOP | ES_AUTOHSCROLL | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE, left, top, width, height,
                std::to_string(Clamp(value)));
    const int buttonWidth = Scaled(ButtonWidth);
    RECT client{};
    GetClientRect(Handle(), &client);
    upDown_ = CreateWindowExA(0, UPDOWN_CLASSA, nullptr, WS_CHILD | WS_VISIBLE, client.right - buttonWidth, 0,
                              buttonWidth, client.bottom, Handle(), nullptr, Application::Instance(), nullptr);
    if (!upDown_) ThrowLastError("CreateWindowEx");
    // The buttons only report a direction; the position never moves.
    SendMessageA(upDown_, UDM_SETRANGE32, 0, 2);
    SendMessageA(upDown_, UDM_SETPOS32, 0, 1);
    RECT made{};
    GetWindowRect(upDown_, &made);
    madeWidth_ = made.right - made.left;
    PlaceButtons();
    KeepTextClear();
}

// The buttons inside the right edge. Wine makes a new up-down 16 pixels wide
// whatever it is asked for (at the design's scale one pixel more, beyond
// the edge): the buttons keep at least the width they were made with, so
// that at the design's scale they stay exactly as they always were.
void SpinEdit::PlaceButtons() {
    const int buttonWidth = Scaled(ButtonWidth);
    RECT client{};
    GetClientRect(Handle(), &client);
    SetWindowPos(upDown_, nullptr, client.right - buttonWidth, 0, std::max(buttonWidth, madeWidth_), client.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The text kept clear of the buttons (after the font: a new font resets the
// margins).
void SpinEdit::KeepTextClear() {
    SendMessageA(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, Scaled(ButtonWidth) + 1));
}

void SpinEdit::ApplyDpi(int dpi) {
    // The new size moves the buttons (WM_SIZE).
    Control::ApplyDpi(dpi);
    KeepTextClear();
}

int SpinEdit::Clamp(int value) const {
    if (value < minValue_) return minValue_;
    if (value > maxValue_) return maxValue_;
    return value;
}

int SpinEdit::Value() const {
    return text::ParseDecimalInteger(Text()).value_or(minValue_);
}

void SpinEdit::SetValue(int value) {
    const std::string text = std::to_string(Clamp(value));
    if (text != Text()) SetText(text);
}

void SpinEdit::Step(int direction) {
    const long long next = static_cast<long long>(Value()) + static_cast<long long>(direction) * Increment;
    SetValue(static_cast<int>(next < INT_MIN ? INT_MIN : next > INT_MAX ? INT_MAX : next));
}

void SpinEdit::HandleCommand(WORD code) {
    if (code == EN_CHANGE && OnChange) OnChange();
}

LRESULT SpinEdit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR: {
        const auto key = static_cast<unsigned char>(wParam);
        const bool control = key < 32 && key != '\r';
        if (!control && key != '+' && key != '-' && (key < '0' || key > '9')) {
            MessageBeep(0);
            return 0;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            Step(wParam == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // Whatever was typed shows as the value it counts as, clamped.
        const LRESULT result = DefaultHandler(message, wParam, lParam);
        SetValue(Value());
        return result;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == upDown_ && header->code == UDN_DELTAPOS) {
            const auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
            if (GetFocus() != Handle()) ::SetFocus(Handle());
            Step(change->iDelta > 0 ? 1 : -1);
            return 1;
        }
        break;
    }
    case WM_SIZE: {
        const LRESULT result = DefaultHandler(message, wParam, lParam);
        if (upDown_) PlaceButtons();
        return result;
    }
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

}  // namespace telvo::widgets
