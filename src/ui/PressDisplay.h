// The press shown on screen: a line of text ("Volume +: typed in VLC") near
// the bottom of the work area of the monitor of the window in front, for one
// second. It never takes the focus or the foreground, and clicks go through
// it to the window under it (a layered, transparent tool window); it stands
// above normal windows, made topmost again at each showing.
#pragma once

#include <windows.h>

#include <string>

#include "base/Handles.h"
#include "ui/widgets/MessageWindow.h"

namespace telvo::ui {

class PressDisplay final : public widgets::MessageWindow {
public:
    // How long a press shows, and the text's height at 96 DPI.
    static constexpr UINT ShowMilliseconds = 1000;
    static constexpr int TextHeight = 28;
    static constexpr DWORD ExStyle =
        WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

    // Made hidden; nothing shows before the first press.
    PressDisplay();
    ~PressDisplay() override;

    // Shows text at once, in place of any text shown, for a second from now,
    // on the monitor of inFront (the window in front when null).
    void ShowPress(const std::string& text, HWND inFront = nullptr);
    // Hides it before its second is over (the program ends, the setting is
    // turned off).
    void HidePress();

    bool Showing() const;
    const std::string& Text() const { return text_; }
    // The DPI the text was last laid out for, and its font there.
    int Dpi() const { return dpi_; }
    HFONT Font() const { return font_.Get(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC canvas) override;

private:
    // A hidden window that owns the display: an unowned tool window gets a
    // button on Wine's taskbar.
    HWND owner_ = nullptr;
    std::string text_;
    int dpi_ = 96;
    base::FontOwner font_;
};

}  // namespace telvo::ui
