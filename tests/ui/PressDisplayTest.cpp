// The press shown on screen: with "Show each press on screen" on, a press
// shows the display above the window in front, which keeps the foreground
// and the keyboard focus; a click on the display reaches the window under
// it; the display hides by itself; with the setting off nothing shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ProgramRig.h"
#include "UserDriver.h"
#include "ui/PressDisplay.h"

using telvo::ui::PressDisplay;

namespace {

// A window of another program in front: it counts the clicks it gets.
class ClickCountingWindow {
public:
    ClickCountingWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
        windowClass.lpszClassName = "PressDisplayTestTarget";
        RegisterClassA(&windowClass);
        // Across the bottom of the work area, where the display shows.
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        const int width = 560, height = 220;
        handle_ = CreateWindowExA(0, windowClass.lpszClassName, "Player - holiday.mkv",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, (work.left + work.right - width) / 2,
                                  work.bottom - height - 8, width, height, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        clicks_ = 0;
        SetForegroundWindow(handle_);
        SetFocus(handle_);
    }
    ~ClickCountingWindow() { DestroyWindow(handle_); }
    HWND Handle() const { return handle_; }
    static int Clicks() { return clicks_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_LBUTTONDOWN) ++clicks_;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    static inline int clicks_ = 0;
    HWND handle_ = nullptr;
};

// The height of a font's characters (without the leading above them).
int CharacterHeight(HFONT font) {
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight - metrics.tmInternalLeading;
}

RECT WindowRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

TEST(PressDisplay, ShowsAboveTheWindowInFrontWithoutTakingItsFocusAndLetsClicksThrough) {
    ProgramRig rig("[Feedback]\r\nOnScreen=1\r\n");
    rig.Start();
    ClickCountingWindow target;
    ASSERT_TRUE(rig.Engine().ShowOnScreen());
    EXPECT_EQ(rig.program->PressDisplayIfMade(), nullptr);  // nothing made before the first press

    RunWhileShown([&](User& user) {
        user.WaitUntil([&] { return GetForegroundWindow() == target.Handle(); }, "the test window in front");
        user.Ui().Call([&] { rig.program->ShowPress("Volume +: typed in Player"); });
        PressDisplay* display = rig.program->PressDisplayIfMade();
        ASSERT_NE(display, nullptr);
        const HWND shown = display->Handle();
        user.WaitUntil([&] { return IsWindowVisible(shown) != FALSE; }, "the display shown");

        // The window in front keeps the foreground and the keyboard focus.
        EXPECT_EQ(GetForegroundWindow(), target.Handle());
        EXPECT_EQ(user.Focus(), target.Handle());
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(shown, GWL_EXSTYLE)) & PressDisplay::ExStyle,
                  PressDisplay::ExStyle);

        // Text 28 pixels high at 96 DPI, centred near the bottom of the
        // work area, within it.
        EXPECT_EQ(user.Ui().Get<int>([&] { return display->Dpi(); }), 96);
        EXPECT_EQ(user.Ui().Get<int>([&] { return CharacterHeight(display->Font()); }), PressDisplay::TextHeight);
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        const RECT place = WindowRectOf(shown);
        EXPECT_LE(std::abs((place.left + place.right) - (work.left + work.right)), 1);
        EXPECT_GE(place.left, work.left);
        EXPECT_LE(place.right, work.right);
        EXPECT_LT(place.bottom, work.bottom);
        EXPECT_GT(place.top, (work.top + work.bottom) / 2);
        EXPECT_GE(place.bottom - place.top, PressDisplay::TextHeight);

        // A new press replaces the text at once.
        user.Ui().Call([&] { rig.program->ShowPress("Power: started winmine.exe"); });
        EXPECT_EQ(user.Ui().Get<std::string>([&] { return display->Text(); }), "Power: started winmine.exe");
        EXPECT_TRUE(IsWindowVisible(shown));

        // The picture for the guide: taken on the windows' thread, so the
        // display cannot hide meanwhile.
        user.Ui().Call([&] {
            rig.program->ShowPress("Volume +: typed in Player");
            Screenshot("PressDisplay-over-window", {target.Handle(), shown});
        });

        // A click on the display goes to the window under it.
        const POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
        user.Ui().Call([&] { rig.program->ShowPress("Play: typed in Player"); });
        EXPECT_EQ(WindowFromPoint(middle), target.Handle());
        const int before = user.Ui().Get<int>([] { return ClickCountingWindow::Clicks(); });
        user.Click(middle.x, middle.y);
        user.WaitUntil([&] { return user.Ui().Get<int>([] { return ClickCountingWindow::Clicks(); }) > before; },
                       "the click to reach the window under the display");
        EXPECT_EQ(GetForegroundWindow(), target.Handle());

        // Hidden by itself about a second later.
        user.WaitUntil([&] { return IsWindowVisible(shown) == FALSE; }, "the display hidden", 5000);
        EXPECT_EQ(GetForegroundWindow(), target.Handle());
    });
}

TEST(PressDisplay, WithTheSettingOffNothingShows) {
    ProgramRig rig;
    rig.Start();
    ASSERT_FALSE(rig.Engine().ShowOnScreen());
    rig.program->ShowPress("Volume +: typed in Player");
    EXPECT_EQ(rig.program->PressDisplayIfMade(), nullptr);

    // Turned off while a press shows: it goes at the next press.
    rig.Engine().SetShowOnScreen(true);
    rig.program->ShowPress("Volume +: typed in Player");
    ASSERT_NE(rig.program->PressDisplayIfMade(), nullptr);
    EXPECT_TRUE(rig.program->PressDisplayIfMade()->Showing());
    rig.Engine().SetShowOnScreen(false);
    rig.program->ShowPress("Volume -: typed in Player");
    EXPECT_FALSE(rig.program->PressDisplayIfMade()->Showing());
}
