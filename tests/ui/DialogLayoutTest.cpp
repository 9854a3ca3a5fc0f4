// Each dialog against its design: the frame, the client size, every control's
// class, text, place and size in the client area, font, and the tab order as
// the Tab key walks it. Screenshots of each dialog are kept.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlLayout.h"
#include "UserDriver.h"
#include "config/Settings.h"
#include "engine/RemoteEngine.h"
#include "support/FakeDesktop.h"
#include "support/FakeKeyboard.h"
#include "support/FakeLircConnection.h"
#include "support/FakeReceiverLibrary.h"
#include "support/FakeSettingsFile.h"
#include "ui/ReceiverWindow.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/prgname.h"

using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::engine;
using namespace telvo::widgets;
using namespace telvo::ui;

namespace {

// Takes left, top, width and height as the design gives them and stores edges, because
// ControlLayout compares rectangles: 112, 50, 75, 25 becomes left 112, top 50, right 187, bottom
// 75.
ControlLayout Expect(const char* className, const char* text, int left, int top, int width, int height,
                     bool tabStop) {
    return ControlLayout{className, text, RECT{left, top, left + width, top + height}, tabStop};
}

// The size of a text in a font, as a label that takes the size of its text.
SIZE TextSize(const std::string& text, int height, bool bold) {
    // The screen's device context is enough for measuring; nothing is drawn.
    HDC dc = GetDC(nullptr);
    // A negative height asks for the height of the characters without their internal leading, so
    // 11 here gives the same font as the lfHeight of -11 that ExpectDefaultFont checks.
    HFONT font = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                             0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The old font goes back first: a font still selected into a device context must not be
    // deleted, and the context must be released as it was received.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return size;
}

LOGFONTA FontOf(HWND window) {
    // Zeroed first, so that a window without a font of its own, which answers WM_GETFONT with
    // null, yields an empty face name and height 0 and fails the comparison.
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

// Presses Tab as often as there are tab stops and one more, and lists where
// the focus went, starting with where it was.
std::vector<std::string> TabWalk(Form& form, int stops) {
    std::vector<std::string> walk;
    RunModal(form, [&](User& user) {
        // Step 0 records the focus without a key press, so the list has stops + 1 entries. With 3
        // stops the fourth entry must equal the first, which shows that Tab wraps around and that
        // no stop was missed or added.
        for (int step = 0; step <= stops; ++step) {
            if (step > 0) user.Press(VK_TAB);
            HWND focus = user.Focus();
            walk.push_back(ClassName(focus) + ":" + WindowText(focus));
        }
        // The caption picks the name of the screenshot. The last branch takes every other caption,
        // "Run application" among them, so a further dialog needs a branch of its own or its
        // picture gets the name TProgsform.
        Screenshot(form.Caption() == "Program name"      ? "TForm2"
                   : form.Caption() == "About"           ? "TAboutform"
                   : form.Caption() == "Receiver"        ? "TReceiverForm"
                                                         : "TProgsform");
        // Closes the form without pressing one of its buttons. The message is posted, so the
        // script does not wait for the form to handle it.
        PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
    });
    return walk;
}

// A label at its place, the size of its text in the controls' font.
ControlLayout LabelAt(const std::string& text, int left, int top) {
    // An empty text has no height to measure, so a blank stands in for it and the width is then
    // set to 0. LabelAt("", 8, 355) thus expects left and right both 8, but a bottom one text line
    // below 355.
    const SIZE size = TextSize(text.empty() ? " " : text, 11, false);
    return Expect("Static", text.c_str(), left, top, text.empty() ? 0 : size.cx, size.cy, false);
}

LONG_PTR Style(HWND window) { return GetWindowLongPtrA(window, GWL_STYLE); }
LONG_PTR ExStyle(HWND window) { return GetWindowLongPtrA(window, GWL_EXSTYLE); }

}  // namespace

// The frame, the controls and the roles of the buttons are read from the hidden form; TabWalk
// comes last because it shows the form and closes it.
TEST(DialogLayout, ProgramNameDialog) {
    TForm2 form;
    EXPECT_EQ(form.Caption(), "Program name");
    EXPECT_EQ(form.ClientWidth(), 268);
    EXPECT_EQ(form.ClientHeight(), 79);
    // Dialog frame: caption with a Close button, no sizing, no Minimise or Maximise.
    EXPECT_TRUE(ExStyle(form.Handle()) & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(Style(form.Handle()) & WS_SYSMENU);
    // The mask joins three styles, so one of them being set is enough to fail the check.
    EXPECT_FALSE(Style(form.Handle()) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    // The order counts, since Children lists window order and the vectors are compared entry by
    // entry. The label therefore stands last although it is the topmost control on the form.
    const std::vector<ControlLayout> expected{
        Expect("Edit", "", 8, 24, 257, 21, true),
        Expect("Button", "OK", 112, 50, 75, 25, true),
        Expect("Button", "Cancel", 192, 50, 75, 25, true),
        Expect("Static", "Enter program name as apears in window's caption:", 8, 8, 242, 13, false),
    };
    EXPECT_EQ(Children(form.Handle()), expected);
    // Children sees only the class "Button", which push buttons and check boxes share. The kind is
    // a number in the low bits of the style, not a flag, so the mask must be applied before
    // comparing.
    EXPECT_EQ(Style(form.BitBtn1.Handle()) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(form.DefaultButton(), &form.BitBtn1);
    EXPECT_EQ(form.CancelButton(), &form.BitBtn2);
    ExpectDefaultFont(form.Handle());

    EXPECT_EQ(TabWalk(form, 3), (std::vector<std::string>{"Edit:", "Button:OK", "Button:Cancel", "Edit:"}));
}

TEST(DialogLayout, AboutBox) {
    TAboutform form;
    EXPECT_EQ(form.Caption(), "About");
    EXPECT_EQ(form.ClientWidth(), 218);
    EXPECT_EQ(form.ClientHeight(), 164);
    EXPECT_TRUE(ExStyle(form.Handle()) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(Style(form.Handle()) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    const std::vector<ControlLayout> children = Children(form.Handle());
    // Stops the test here if there are fewer, because the entries 0 to 2 are read next. The fourth
    // makes sure that the loop over the further lines checks at least one.
    ASSERT_GE(children.size(), 4u);
    // "Telvo Remote 1.32" with the version of the build.
    const std::string titleText = std::string("Telvo Remote ") + ProgramVersion;
    // Both labels are as large as their text, so their sizes are measured, each in its own font. A
    // longer version number then changes the expected width with it.
    const SIZE title = TextSize(titleText, 16, true);
    const SIZE second = TextSize("Remote control for AVerMedia cards", 11, false);
    EXPECT_EQ(children[0], Expect("Button", "OK", 72, 136, 75, 25, true));
    EXPECT_EQ(children[1], Expect("Static", titleText.c_str(), 40, 8, title.cx, title.cy, false));
    EXPECT_EQ(children[2], Expect("Static", "Remote control for AVerMedia cards", 24, 32, second.cx, second.cy, false));
    // The further lines: labels from y = 48 to y = 125, inside the box.
    for (size_t i = 3; i < children.size(); ++i) {
        // Only the limits are checked, not the exact places, so these lines can change in number
        // and wording as long as each has text and stays within the client width of 218.
        const ControlLayout& line = children[i];
        EXPECT_EQ(line.className, "Static");
        EXPECT_FALSE(line.text.empty());
        EXPECT_GE(line.bounds.top, 48) << line.text;
        EXPECT_LE(line.bounds.bottom, 125) << line.text;
        EXPECT_GE(line.bounds.left, 0) << line.text;
        EXPECT_LE(line.bounds.right, 218) << line.text;
    }
    // The title is the one control left out of ExpectDefaultFont below, so its face, size and
    // weight are checked here.
    const LOGFONTA titleFont = FontOf(form.Label1.Handle());
    EXPECT_STREQ(titleFont.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(titleFont.lfHeight, -16);
    EXPECT_EQ(titleFont.lfWeight, FW_BOLD);
    ExpectDefaultFont(form.Handle(), form.Label1.Handle());

    // With a single tab stop, Tab leads back to the button it started from, hence the same entry
    // twice.
    EXPECT_EQ(TabWalk(form, 1), (std::vector<std::string>{"Button:OK", "Button:OK"}));
}

TEST(DialogLayout, RunApplicationDialog) {
    ApplicationTable table;
    // Two rows are filled, the first and one further down, and their paths are looked for in
    // column 1 of the grid below.
    table.SetProgramPath(0, "C:\\Program Files\\Player\\player.exe");
    table.SetProgramPath(3, "notepad.exe");
    TProgsform form(table);
    EXPECT_EQ(form.Caption(), "Run application");
    EXPECT_EQ(form.ClientWidth(), 225);
    EXPECT_EQ(form.ClientHeight(), 264);
    EXPECT_TRUE(ExStyle(form.Handle()) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(Style(form.Handle()) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    const std::vector<ControlLayout> expected{
        Expect("TelvoStringGrid", "", 3, 3, 218, 209, true),
        Expect("Button", "&OK", 142, 236, 80, 25, true),
        Expect("Button", "Browse (TV/FM)", 3, 236, 139, 25, true),
        Expect("Button", "Enable, if profile application is running", 3, 216, 198, 17, true),
    };
    EXPECT_EQ(Children(form.Handle()), expected);
    EXPECT_EQ(Style(form.CheckBox1.Handle()) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_EQ(form.DefaultButton(), &form.BitBtn1);
    // This dialog has no button for Cancel, unlike the program name dialog.
    EXPECT_EQ(form.CancelButton(), nullptr);
    ExpectDefaultFont(form.Handle());

    // The grid: 2 columns of 62 and 130 pixels, 35 rows of 18, column 0
    // fixed with the button names, vertical scroll bar only.
    EXPECT_EQ(form.keylist.ColCount(), 2);
    // 35 rows of 18 pixels make 630, far more than the grid's height of 209, so it must scroll
    // vertically. The columns take 62 + 130 = 192 of its 218 pixels, which leaves room for the
    // scroll bar and needs no horizontal one.
    EXPECT_EQ(form.keylist.RowCount(), 35);
    EXPECT_EQ(form.keylist.ColWidth(0), 62);
    EXPECT_EQ(form.keylist.ColWidth(1), 130);
    EXPECT_EQ(form.keylist.RowHeight(), 18);
    EXPECT_EQ(form.keylist.FixedCols(), 1);
    EXPECT_TRUE(Style(form.keylist.Handle()) & WS_VSCROLL);
    EXPECT_FALSE(Style(form.keylist.Handle()) & WS_HSCROLL);
    EXPECT_EQ(form.keylist.Cell(0, 0), "TV/FM");
    EXPECT_EQ(form.keylist.Cell(0, 27), "Volume +");
    EXPECT_EQ(form.keylist.Cell(0, 34), "Blue");
    EXPECT_EQ(form.keylist.Cell(1, 0), "C:\\Program Files\\Player\\player.exe");
    EXPECT_EQ(form.keylist.Cell(1, 3), "notepad.exe");
    EXPECT_EQ(form.keylist.Col(), 1);
    EXPECT_EQ(form.keylist.Row(), 0);
    // The selected row also names the Browse button: row 0 is "TV/FM", hence the text "Browse
    // (TV/FM)" expected above.
    EXPECT_EQ(form.SelectedAppRow, 0);

    form.SetPosition(400, 100);
    EXPECT_EQ(TabWalk(form, 4),
              (std::vector<std::string>{"TelvoStringGrid:", "Button:&OK", "Button:Browse (TV/FM)",
                                        "Button:Enable, if profile application is running", "TelvoStringGrid:"}));
}

TEST(DialogLayout, ReceiverWindow) {
    FakeReceiverLibrary receiver;
    FakeKeyboard keyboard;
    FakeDesktop desktop;
    FakeSettingsFile files;
    FakeLircConnection lirc;
    files.Files[SettingsPath("C:\\Telvo\\")] = "[Lirc]\r\nServer=localhost:9000\r\n0=KEY_HOME myremote\r\n";
    RemoteEngine engine(EnginePorts{receiver, keyboard, desktop, files, lirc, "C:\\Telvo\\"});
    engine.Start();
    lirc.Events->LircConnected();
    TReceiverForm form(engine);
    form.ShowReceiver();
    form.Hide();
    EXPECT_EQ(form.Caption(), "Receiver");
    EXPECT_EQ(form.ClientWidth(), 330);
    EXPECT_EQ(form.ClientHeight(), 407);
    EXPECT_TRUE(ExStyle(form.Handle()) & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(Style(form.Handle()) & WS_SYSMENU);
    EXPECT_FALSE(Style(form.Handle()) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    const std::vector<ControlLayout> expected{
        Expect("Edit", "localhost:9000", 8, 24, 314, 21, true),
        Expect("TelvoStringGrid", "", 8, 127, 314, 170, true),
        Expect("Button", "Any remote: the selected key by its name alone", 8, 303, 314, 17, true),
        Expect("Button", "&Learn", 8, 324, 75, 25, true),
        Expect("Button", "Cancel learning", 87, 324, 95, 25, true),
        Expect("Button", "&Forget", 186, 324, 75, 25, true),
        Expect("Button", "OK", 167, 374, 75, 25, true),
        Expect("Button", "Cancel", 247, 374, 75, 25, true),
        LabelAt("LIRC server (as Server= in remote.ini; empty for none):", 8, 8),
        LabelAt("Card's receiver: found", 8, 52),
        LabelAt("LIRC server: connected", 8, 67),
        LabelAt("Keyboard keys: none bound", 8, 82),
        LabelAt("HID remotes: none present", 8, 97),
        LabelAt("Last signal: none yet", 8, 112),
        LabelAt("", 8, 355),
    };
    EXPECT_EQ(Children(form.Handle()), expected);
    EXPECT_EQ(Style(form.AnyRemote.Handle()) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_EQ(Style(form.BitBtn1.Handle()) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(form.DefaultButton(), &form.BitBtn1);
    EXPECT_EQ(form.CancelButton(), &form.BitBtn2);
    ExpectDefaultFont(form.Handle());

    // The grid: the button names beside what drives each, read only.
    EXPECT_EQ(form.keylist.ColCount(), 2);
    EXPECT_EQ(form.keylist.RowCount(), 35);
    EXPECT_EQ(form.keylist.ColWidth(0), 62);
    EXPECT_EQ(form.keylist.ColWidth(1), 230);
    EXPECT_EQ(form.keylist.RowHeight(), 18);
    EXPECT_EQ(form.keylist.FixedCols(), 1);
    EXPECT_TRUE(Style(form.keylist.Handle()) & WS_VSCROLL);
    EXPECT_FALSE(Style(form.keylist.Handle()) & WS_HSCROLL);
    const std::pair<int, const char*> rows[] = {
        {0, "KEY_HOME of myremote"}, {3, "KEY_1 or KEY_NUMERIC_1 (standard)"}, {16, ""}, {27, "KEY_VOLUMEUP (standard)"}};
    for (const auto& [row, text] : rows) {
        EXPECT_EQ(form.keylist.Cell(0, row), ButtonName(static_cast<ButtonIndex>(row)));
        EXPECT_EQ(form.keylist.Cell(1, row), text) << row;
    }

    // Learn is on with the server connected, "Cancel learning" off until a
    // key is awaited; the first row's binding can be forgotten or bound to
    // any remote.
    EXPECT_EQ(TabWalk(form, 7),
              (std::vector<std::string>{"Edit:localhost:9000", "TelvoStringGrid:",
                                        "Button:Any remote: the selected key by its name alone", "Button:&Learn",
                                        "Button:&Forget", "Button:OK", "Button:Cancel", "Edit:localhost:9000"}));
}
