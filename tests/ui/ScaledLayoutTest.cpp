// Every window of the program at another scale than the design's. CTest's
// ui_tests_144_dpi runs these under Wine at 144 DPI (scripts/with-dpi: a copy
// of the prefix at LogPixels 144): every control at 1.5 times its design
// place by the edge rule, the client areas scaled with the frame around
// them, no text cut off (each text's extent in its control's font measured
// against the control), the main window's first place in the work area, and
// a WM_DPICHANGED for 192 DPI sent to a shown window: it lays itself out at
// 2x. Screenshots land in build/<preset>/screenshots-144dpi.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "UserDriver.h"
#include "app/TelvoRemote.h"
#include "remote/Buttons.h"
#include "support/Waits.h"
#include "ui/PressDisplay.h"
#include "ui/ActivityWindow.h"
#include "ui/ReceiverWindow.h"
#include "ui/RecordKeys.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/prgname.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/Dpi.h"
#include "win32/Win32Keyboard.h"

using namespace telvo::config;
using namespace telvo::engine;
using namespace telvo::remote;
using namespace telvo::widgets;
using namespace telvo::ui;
using namespace telvo::app;

namespace {

// The scale the tests run at: the prefix's LogPixels.
constexpr int TestDpi = 144;
// The scale a WM_DPICHANGED sends a window to.
constexpr int MovedDpi = 192;

// A control's place in the design (design units). A label's size is its
// text's at its font, so only its corner is given (width -1).
struct Place {
    const Control* control;
    int left;
    int top;
    int width = -1;
    int height = -1;
};

std::string Describe(HWND window) { return ClassName(window) + " \"" + WindowText(window) + "\""; }

std::string Describe(const RECT& rect) {
    return std::to_string(rect.left) + ", " + std::to_string(rect.top) + "; " + std::to_string(rect.right - rect.left) +
           " x " + std::to_string(rect.bottom - rect.top);
}

HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)); }

// The extent of a text in a font, as the controls draw it (one line, "&"
// marks an access key), or with format's line breaks in a given width.
SIZE TextExtent(HFONT font, const std::string& text, UINT format = DT_SINGLELINE, int width = 0) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT extent{0, 0, width, 0};
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &extent, DT_CALCRECT | format);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{text.empty() ? 0 : extent.right, extent.bottom};
}

int FontHeight(HFONT font) { return TextExtent(font, "Xg").cy; }

LONG_PTR Style(HWND window) { return GetWindowLongPtrA(window, GWL_STYLE); }

bool Overlap(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

// Every child of the form is at its design place scaled to dpi by the edge
// rule (labels: their corner, with their text's size), in the controls'
// font for dpi unless it has one of its own; the client area is the
// design's scaled.
void ExpectLaidOut(const Form& form, int dpi, SIZE designClient, const std::vector<Place>& places) {
    SCOPED_TRACE(form.Caption() + " at " + std::to_string(dpi) + " DPI");
    EXPECT_EQ(form.Dpi(), dpi);
    EXPECT_EQ(form.ClientWidth(), ScaleToDpi(designClient.cx, dpi));
    EXPECT_EQ(form.ClientHeight(), ScaleToDpi(designClient.cy, dpi));
    int children = 0;
    for (HWND child = GetWindow(form.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, static_cast<int>(places.size())) << "every control of the window is in the table";
    for (const Place& place : places) {
        HWND window = place.control->Handle();
        const RECT shown = place.control->Bounds();
        RECT expected{};
        if (place.width < 0) {
            const SIZE text = TextExtent(FontOf(window), WindowText(window));
            expected.left = ScaleToDpi(place.left, dpi);
            expected.top = ScaleToDpi(place.top, dpi);
            expected.right = expected.left + text.cx;
            expected.bottom = expected.top + text.cy;
        } else {
            expected = ScaleToDpi(RECT{place.left, place.top, place.left + place.width, place.top + place.height}, dpi);
        }
        EXPECT_TRUE(EqualRect(&shown, &expected))
            << Describe(window) << " at " << Describe(shown) << ", expected " << Describe(expected);
        // The controls' font for the scale (the recording field draws in it
        // and answers no WM_GETFONT).
        if (HFONT font = FontOf(window)) {
            LOGFONTA chosen{};
            GetObjectA(font, sizeof chosen, &chosen);
            EXPECT_STREQ(chosen.lfFaceName, "MS Sans Serif") << Describe(window);
            EXPECT_EQ(chosen.lfHeight, -ScaleToDpi(11, dpi)) << Describe(window);
        }
    }
}

// No text of the form is cut off: each text's extent in its control's font
// fits what the control gives it. Controls lie inside the client area, and
// none overlaps another but labels, whose text may be a pixel taller than
// their line of the design (the font is not a multiple of the design's).
void ExpectNoTextCutOff(const Form& form, int dpi) {
    SCOPED_TRACE(form.Caption() + " at " + std::to_string(dpi) + " DPI");
    const int edge = ScaleToDpi(2, dpi);
    RECT client{};
    GetClientRect(form.Handle(), &client);
    std::vector<HWND> children;
    for (HWND child = GetWindow(form.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    for (HWND child : children) {
        const Control* control = Control::FromWindow(child);
        ASSERT_NE(control, nullptr) << Describe(child);
        const RECT bounds = control->Bounds();
        const int width = bounds.right - bounds.left;
        const int height = bounds.bottom - bounds.top;
        RECT inside{};
        IntersectRect(&inside, &bounds, &client);
        // (A label without text has no size.)
        EXPECT_TRUE(IsRectEmpty(&bounds) || EqualRect(&inside, &bounds)) << Describe(child) << " leaves the client area";
        const std::string className = ClassName(child);
        const std::string text = WindowText(child);
        const HFONT font = FontOf(child);
        const SIZE extent = TextExtent(font, text);
        if (className == "Button" && (Style(child) & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
            // The box, a gap, the caption.
            const int box = SystemMetricForDpi(SM_CXMENUCHECK, dpi) + ScaleToDpi(4, dpi);
            EXPECT_LE(box + extent.cx, width) << Describe(child);
            EXPECT_LE(extent.cy, height) << Describe(child);
        } else if (className == "Button") {
            // A picture button: the picture's place, a gap and the caption
            // inside the button's frame (after the margin where one is set).
            const auto* button = dynamic_cast<const BitBtn*>(control);
            ASSERT_NE(button, nullptr) << Describe(child);
            const int glyph = button->GlyphArtSize() > 0 ? ScaleToDpi(16, dpi) : 0;
            const int gap = glyph > 0 && !text.empty() ? ScaleToDpi(4, dpi) : 0;
            const int room = button->Margin() >= 0 ? width - edge - ScaleToDpi(button->Margin(), dpi) : width - 2 * edge;
            EXPECT_LE(glyph + gap + extent.cx, room) << Describe(child);
            EXPECT_LE(std::max<int>(glyph, extent.cy), height - 2 * edge) << Describe(child);
        } else if (className == "Edit") {
            RECT area{};
            GetClientRect(child, &area);
            EXPECT_LE(FontHeight(font), area.bottom) << Describe(child);
        } else if (className == "ListBox") {
            EXPECT_LE(FontHeight(font), SendMessageA(child, LB_GETITEMHEIGHT, 0, 0)) << Describe(child);
        } else if (className == "TelvoStringGrid") {
            const auto* grid = dynamic_cast<const StringGrid*>(control);
            ASSERT_NE(grid, nullptr);
            EXPECT_LE(FontHeight(font) + ScaleToDpi(2, dpi), grid->RowHeight());
            // The fixed column's names; the other column holds what the user typed.
            for (int row = 0; row < grid->RowCount(); ++row) {
                EXPECT_LE(TextExtent(font, grid->Cell(0, row), DT_SINGLELINE | DT_NOPREFIX).cx + ScaleToDpi(2, dpi),
                          grid->ColWidth(0))
                    << grid->Cell(0, row);
            }
        } else if (className == "Static") {
            // A label takes the size of its text (ExpectLaidOut): it is cut
            // off only where another control covers it.
            for (HWND other : children) {
                if (other == child || ClassName(other) == "Static") continue;
                EXPECT_FALSE(Overlap(bounds, Control::FromWindow(other)->Bounds()))
                    << Describe(child) << " runs under " << Describe(other);
            }
        }
    }
    for (size_t a = 0; a < children.size(); ++a) {
        for (size_t b = a + 1; b < children.size(); ++b) {
            RECT first = Control::FromWindow(children[a])->Bounds();
            RECT second = Control::FromWindow(children[b])->Bounds();
            const bool labels = ClassName(children[a]) == "Static" && ClassName(children[b]) == "Static";
            if (labels) InflateRect(&first, 0, -1);
            EXPECT_FALSE(Overlap(first, second)) << Describe(children[a]) << " and " << Describe(children[b]);
        }
    }
}

// The size of a window's icon, as Windows would draw it.
int IconSize(HWND window, WPARAM which) {
    const auto icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, which, 0));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// Tells a shown form that it moved to a monitor of dpi, with a rectangle as
// Windows would suggest it: the outer size scaled, on the screen (here the
// one display, for the screenshots).
void MoveToDpi(const User& user, const Form& form, int dpi) {
    RECT shown{};
    GetWindowRect(form.Handle(), &shown);
    const int width = MulDiv(shown.right - shown.left, dpi, form.Dpi());
    const int height = MulDiv(shown.bottom - shown.top, dpi, form.Dpi());
    const int left = std::max(0, std::min<int>(shown.left, GetSystemMetrics(SM_CXSCREEN) - width));
    const int top = std::max(0, std::min<int>(shown.top, GetSystemMetrics(SM_CYSCREEN) - height));
    RECT suggested{left, top, left + width, top + height};
    SendMessageA(form.Handle(), DpiChangedMessage, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    user.Settle();
    RECT now{};
    GetWindowRect(form.Handle(), &now);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
}

// The program with fake ports, as the main window's tests start it, with
// the profiles of the README's picture at 96 DPI and a LIRC server.
struct Program : ProgramRig {
    Program()
        : ProgramRig("[Common]\r\nPrograms=2\r\nRepeatCount=7\r\n\r\n[Prog0]\r\nProgname=Editor\r\n3=one\r\n\r\n"
                     "[Prog1]\r\nProgname=Player\r\n34=_ENTER_\r\n\r\n[Lirc]\r\nServer=localhost\r\n27=KEY_MUTE *\r\n") {
        Start();
    }
};

std::vector<Place> MainWindowDesign(const TForm1& form) {
    return {
        {&form.Label1, 8, 12},
        {&form.progs, 8, 32, 145, 169},
        {&form.Label2, 160, 10},
        {&form.keylist, 160, 32, 145, 169},
        {&form.DisRepeat, 8, 208, 113, 17},
        {&form.Label3, 152, 208},
        {&form.RepCount, 232, 202, 73, 22},
        {&form.AddBut, 9, 232, 67, 22},
        {&form.DelBut, 77, 232, 67, 22},
        {&form.BitBtn1, 144, 232, 67, 22},
        {&form.BitBtn2, 211, 232, 67, 22},
        {&form.BitBtn3, 278, 232, 27, 22},
    };
}

constexpr SIZE MainWindowClient{TForm1::DesignClientWidth, TForm1::DesignClientHeight};

// The parts that scale besides the controls' places: the grid's columns and
// rows, the list's entries, the spin edit's buttons, the pictures, the icons.
void ExpectMainWindowParts(const TForm1& form, int dpi) {
    SCOPED_TRACE("the main window's parts at " + std::to_string(dpi) + " DPI");
    EXPECT_EQ(form.keylist.ColWidth(0), ScaleToDpi(62, dpi));
    EXPECT_EQ(form.keylist.ColWidth(1), ScaleToDpi(62, dpi));
    EXPECT_EQ(form.keylist.RowHeight(), ScaleToDpi(18, dpi));
    EXPECT_EQ(SendMessageA(form.progs.Handle(), LB_GETITEMHEIGHT, 0, 0), ScaleToDpi(13, dpi));
    // The spin edit's buttons fill its right edge, as wide as scaled.
    RECT buttons{};
    GetWindowRect(form.RepCount.UpDownHandle(), &buttons);
    MapWindowPoints(HWND_DESKTOP, form.RepCount.Handle(), reinterpret_cast<POINT*>(&buttons), 2);
    RECT area{};
    GetClientRect(form.RepCount.Handle(), &area);
    EXPECT_EQ(buttons.right - buttons.left, ScaleToDpi(15, dpi));
    EXPECT_EQ(buttons.right, area.right);
    EXPECT_EQ(buttons.bottom - buttons.top, area.bottom);
    LOGFONTA font{};
    GetObjectA(FontOf(form.progs.Handle()), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -ScaleToDpi(11, dpi));
    // The pictures drawn for the scale: 24 pixels at 1.5x, 32 at 2x.
    for (const BitBtn* button : {&form.AddBut, &form.DelBut, &form.BitBtn1, &form.BitBtn2, &form.BitBtn3}) {
        EXPECT_EQ(button->GlyphArtSize(), dpi >= 192 ? 32 : dpi >= 144 ? 24 : 16) << WindowText(button->Handle());
    }
    EXPECT_EQ(IconSize(form.Handle(), ICON_SMALL), ScaleToDpi(16, dpi));
    EXPECT_EQ(IconSize(form.Handle(), ICON_BIG), ScaleToDpi(32, dpi));
}

}  // namespace

TEST(Scaled, TheTestsRunAtTheirScale) {
    // Everything below compares with this scale: a prefix at another one
    // fails here, once, rather than everywhere.
    ASSERT_EQ(SystemDpi(), TestDpi) << "run through ctest's ui_tests_144_dpi (scripts/with-dpi 144)";
}

TEST(Scaled, MainWindow) {
    Program rig;
    TForm1& form = rig.program->Form1;
    // The first place lies inside the work area of its monitor, with the
    // whole window: the design's corner is moved up as far as needed.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT window{};
    GetWindowRect(form.Handle(), &window);
    RECT inside{};
    IntersectRect(&inside, &window, &monitor.rcWork);
    EXPECT_TRUE(EqualRect(&inside, &window)) << Describe(window) << " in the work area " << Describe(monitor.rcWork);
    EXPECT_EQ(window.left, TForm1::FirstLeft);
    EXPECT_EQ(window.bottom, std::min<LONG>(TForm1::FirstTop + (window.bottom - window.top), monitor.rcWork.bottom));

    form.ShowMainWindow();
    ExpectLaidOut(form, TestDpi, MainWindowClient, MainWindowDesign(form));
    ExpectNoTextCutOff(form, TestDpi);
    ExpectMainWindowParts(form, TestDpi);
    // The notification area's icon is drawn for the system's scale.
    EXPECT_EQ(form.CoolTrayIcon1->IconSize(), ScaleToDpi(16, TestDpi));
    RunWhileShown([&](User& user) {
        user.WaitUntil([&] { return GetForegroundWindow() == form.Handle(); }, "the main window in front");
        Screenshot("scaled-TForm1", {form.Handle()});
    });
    // The largest count would show whole beside the spin edit's buttons.
    const SIZE number = TextExtent(FontOf(form.RepCount.Handle()), "20");
    RECT area{};
    GetClientRect(form.RepCount.Handle(), &area);
    EXPECT_LE(1 + number.cx, area.right - ScaleToDpi(15, TestDpi));
}

TEST(Scaled, MainWindowMovedToAMonitorOfTwiceTheDesignsScale) {
    Program rig;
    TForm1& form = rig.program->Form1;
    form.ShowMainWindow();
    RunWhileShown([&](User& user) {
        user.WaitUntil([&] { return GetForegroundWindow() == form.Handle(); }, "the main window in front");
        MoveToDpi(user, form, MovedDpi);
        Screenshot("scaled-TForm1-192dpi", {form.Handle()});
        // A drag on the sizing frame leaves it at its size for the new scale.
        const SIZE laidOut{form.Width(), form.Height()};
        user.Ui().Call([&] {
            SetWindowPos(form.Handle(), nullptr, 0, 0, laidOut.cx + 60, laidOut.cy - 40,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        EXPECT_EQ(form.Width(), laidOut.cx);
        EXPECT_EQ(form.Height(), laidOut.cy);
    });
    ExpectLaidOut(form, MovedDpi, MainWindowClient, MainWindowDesign(form));
    ExpectNoTextCutOff(form, MovedDpi);
    ExpectMainWindowParts(form, MovedDpi);

    // Back on a monitor of the test's scale, every pixel as before.
    RunWhileShown([&](User& user) { MoveToDpi(user, form, TestDpi); });
    ExpectLaidOut(form, TestDpi, MainWindowClient, MainWindowDesign(form));
    ExpectMainWindowParts(form, TestDpi);

    // The notification area's monitor changing its scale: the icon follows.
    SendMessageA(form.CoolTrayIcon1->Window(), DpiChangedMessage, MAKEWPARAM(MovedDpi, MovedDpi), 0);
    EXPECT_EQ(form.CoolTrayIcon1->IconSize(), ScaleToDpi(16, MovedDpi));
    EXPECT_EQ(form.CoolTrayIcon1->Dpi(), MovedDpi);
}

TEST(Scaled, ProgramNameDialog) {
    TForm2 form;
    const std::vector<Place> design{
        {&form.Label1, 8, 8},
        {&form.Edit1, 8, 24, 257, 21},
        {&form.BitBtn1, 112, 50, 75, 25},
        {&form.BitBtn2, 192, 50, 75, 25},
    };
    ExpectLaidOut(form, TestDpi, SIZE{268, 79}, design);
    ExpectNoTextCutOff(form, TestDpi);
    RunModal(form, [&](User& user) {
        user.Type("VLC media player");
        user.Settle();
        Screenshot("scaled-TForm2", {form.Handle()});
        MoveToDpi(user, form, MovedDpi);
        ExpectLaidOut(form, MovedDpi, SIZE{268, 79}, design);
        ExpectNoTextCutOff(form, MovedDpi);
        Screenshot("scaled-TForm2-192dpi", {form.Handle()});
        PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
    });
}

TEST(Scaled, AboutBox) {
    TAboutform form;
    // The title and the second line at their corners; the further lines
    // centred between the client area's edges at their design heights.
    auto expectAt = [&](int dpi) {
        SCOPED_TRACE("About at " + std::to_string(dpi) + " DPI");
        EXPECT_EQ(form.Dpi(), dpi);
        EXPECT_EQ(form.ClientWidth(), ScaleToDpi(218, dpi));
        EXPECT_EQ(form.ClientHeight(), ScaleToDpi(164, dpi));
        int children = 0;
        for (HWND child = GetWindow(form.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
        EXPECT_EQ(children, 8);
        const struct {
            const Label& label;
            int left;  // -1: centred
            int top;
        } labels[] = {
            {form.Label1, 40, 8},  {form.Label2, 24, 32}, {form.Label3, -1, 52}, {form.Label4, -1, 65},
            {form.Label5, -1, 86}, {form.Label6, -1, 99}, {form.Label7, -1, 112},
        };
        for (const auto& line : labels) {
            const RECT bounds = line.label.Bounds();
            const SIZE text = TextExtent(FontOf(line.label.Handle()), WindowText(line.label.Handle()));
            const int left = line.left >= 0 ? ScaleToDpi(line.left, dpi) : (form.ClientWidth() - text.cx) / 2;
            const RECT expected{left, ScaleToDpi(line.top, dpi), left + text.cx, ScaleToDpi(line.top, dpi) + text.cy};
            EXPECT_TRUE(EqualRect(&bounds, &expected))
                << WindowText(line.label.Handle()) << " at " << Describe(bounds) << ", expected " << Describe(expected);
        }
        const RECT ok = form.BitBtn1.Bounds();
        const RECT expected = ScaleToDpi(RECT{72, 136, 147, 161}, dpi);
        EXPECT_TRUE(EqualRect(&ok, &expected)) << Describe(ok);
        LOGFONTA title{};
        GetObjectA(FontOf(form.Label1.Handle()), sizeof title, &title);
        EXPECT_EQ(title.lfHeight, -ScaleToDpi(16, dpi));
        EXPECT_EQ(title.lfWeight, FW_BOLD);
        ExpectNoTextCutOff(form, dpi);
    };
    expectAt(TestDpi);
    RunModal(form, [&](User& user) {
        Screenshot("scaled-TAboutform", {form.Handle()});
        MoveToDpi(user, form, MovedDpi);
        expectAt(MovedDpi);
        Screenshot("scaled-TAboutform-192dpi", {form.Handle()});
        PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
    });
}

TEST(Scaled, RunApplicationDialog) {
    ApplicationTable table;
    table.SetProgramPath(0, "C:\\Program Files\\Player\\player.exe");
    table.SetProgramPath(15, "notepad.exe");
    TProgsform form(table);
    const std::vector<Place> design{
        {&form.keylist, 3, 3, 218, 209},
        {&form.BitBtn1, 142, 236, 80, 25},
        {&form.BitBtn2, 3, 236, 139, 25},
        {&form.CheckBox1, 3, 216, 198, 17},
    };
    ExpectLaidOut(form, TestDpi, SIZE{225, 264}, design);
    EXPECT_EQ(form.keylist.ColWidth(1), ScaleToDpi(130, TestDpi));
    // The Browse button names the selected button: every name fits.
    for (int row = 0; row < ButtonCount; ++row) {
        bool canSelect = true;
        form.keylistSelectCell(1, row, canSelect);
        ExpectNoTextCutOff(form, TestDpi);
    }
    form.SetPosition(200, 40);
    RunModal(form, [&](User& user) {
        user.Ui().Call([&] {
            bool canSelect = true;
            form.keylistSelectCell(1, 15, canSelect);
        });
        Screenshot("scaled-TProgsform", {form.Handle()});
        MoveToDpi(user, form, MovedDpi);
        ExpectLaidOut(form, MovedDpi, SIZE{225, 264}, design);
        ExpectNoTextCutOff(form, MovedDpi);
        EXPECT_EQ(form.keylist.ColWidth(1), ScaleToDpi(130, MovedDpi));
        EXPECT_EQ(form.BitBtn2.GlyphArtSize(), 32);
        Screenshot("scaled-TProgsform-192dpi", {form.Handle()});
        PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
    });
}

TEST(Scaled, RecordKeysDialog) {
    telvo::win32::Win32Keyboard layout;
    TRecordForm form(layout, "Channel -", nullptr);
    const std::vector<Place> design{
        {&form.Label1, 8, 8},
        {&form.Keys, 8, 26, 284, 46},
        {&form.Label2, 8, 78},
        {&form.OkButton, 57, 98, 75, 25},
        {&form.ClearButton, 137, 98, 75, 25},
        {&form.CancelButton, 217, 98, 75, 25},
    };
    // The hint shows whole inside the field's margins.
    auto expectHintFits = [&](int dpi) {
        RECT area{};
        GetClientRect(form.Keys.Handle(), &area);
        const int margin = ScaleToDpi(3, dpi);
        // The field draws in the controls' font.
        const SIZE hint = TextExtent(Application::DefaultFont(dpi), "Press keys: they appear here as the notation.",
                                     DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX, area.right - 2 * margin);
        EXPECT_LE(hint.cx, area.right - 2 * margin);
        EXPECT_LE(hint.cy, area.bottom - 2 * margin);
    };
    ExpectLaidOut(form, TestDpi, SIZE{300, 129}, design);
    ExpectNoTextCutOff(form, TestDpi);
    expectHintFits(TestDpi);
    RunModal(form, [&](User& user) {
        Screenshot("scaled-TRecordForm", {form.Handle()});
        MoveToDpi(user, form, MovedDpi);
        ExpectLaidOut(form, MovedDpi, SIZE{300, 129}, design);
        ExpectNoTextCutOff(form, MovedDpi);
        expectHintFits(MovedDpi);
        Screenshot("scaled-TRecordForm-192dpi", {form.Handle()});
        user.ClickOn(form.CancelButton.Handle());
    });
}

TEST(Scaled, ReceiverWindow) {
    Program rig;
    TReceiverForm& form = rig.program->ReceiverForm();
    const std::vector<Place> design{
        {&form.Label1, 8, 8},
        {&form.ServerEdit, 8, 24, 314, 21},
        {&form.CardLabel, 8, 52},
        {&form.ServerLabel, 8, 67},
        {&form.KeysLabel, 8, 82},
        {&form.HidLabel, 8, 97},
        {&form.SignalLabel, 8, 112},
        {&form.keylist, 8, 127, 314, 170},
        {&form.AnyRemote, 8, 303, 314, 17},
        {&form.LearnButton, 8, 324, 75, 25},
        {&form.CancelLearningButton, 87, 324, 95, 25},
        {&form.ForgetButton, 186, 324, 75, 25},
        {&form.LearningLabel, 8, 355},
        {&form.BitBtn1, 167, 374, 75, 25},
        {&form.BitBtn2, 247, 374, 75, 25},
    };
    rig.Form1().Receiver1Click();
    RunWhileShown([&](User& user) {
        user.WaitUntil([&] { return IsWindowVisible(form.Handle()) != FALSE; }, "the Receiver window");
        user.Ui().Call([&] {
            ExpectLaidOut(form, TestDpi, SIZE{330, 407}, design);
            ExpectNoTextCutOff(form, TestDpi);
            EXPECT_EQ(form.keylist.RowHeight(), ScaleToDpi(18, TestDpi));
        });
        Screenshot("scaled-TReceiverForm", {form.Handle()});
        MoveToDpi(user, form, MovedDpi);
        user.Ui().Call([&] {
            ExpectLaidOut(form, MovedDpi, SIZE{330, 407}, design);
            ExpectNoTextCutOff(form, MovedDpi);
        });
        Screenshot("scaled-TReceiverForm-192dpi", {form.Handle()});
        PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
    });
}

// The press shown on screen: its text 28 pixels high at 96 DPI, scaled.
TEST(Scaled, PressDisplay) {
    PressDisplay display;
    display.ShowPress("Volume +: typed in VLC", nullptr);
    EXPECT_EQ(display.Dpi(), TestDpi);
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, display.Font());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, ScaleToDpi(PressDisplay::TextHeight, TestDpi));
    RECT place{};
    GetWindowRect(display.Handle(), &place);
    EXPECT_GE(place.bottom - place.top, ScaleToDpi(PressDisplay::TextHeight, TestDpi));
    display.HidePress();
}
namespace {

TEST(Scaled, ActivityWindow) {
    Program rig;
    TActivityForm& form = rig.program->ActivityForm();
    const std::vector<Place> design{
        {&form.Lines, 8, 8, 544, 256},
        {&form.ShowOnScreen, 8, 276, 280, 17},
        {&form.ClearButton, 397, 272, 75, 25},
        {&form.BitBtn1, 477, 272, 75, 25},
    };
    rig.Form1().Activity1Click();
    RunWhileShown([&](User& user) {
        user.WaitUntil([&] { return IsWindowVisible(form.Handle()) != FALSE; }, "the Activity window");
        user.Ui().Call([&] {
            ExpectLaidOut(form, TestDpi, SIZE{560, 305}, design);
            ExpectNoTextCutOff(form, TestDpi);
        });
        Screenshot("scaled-TActivityForm", {form.Handle()});
        MoveToDpi(user, form, MovedDpi);
        user.Ui().Call([&] {
            ExpectLaidOut(form, MovedDpi, SIZE{560, 305}, design);
            ExpectNoTextCutOff(form, MovedDpi);
        });
        Screenshot("scaled-TActivityForm-192dpi", {form.Handle()});
        PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
    });
}

}  // namespace
