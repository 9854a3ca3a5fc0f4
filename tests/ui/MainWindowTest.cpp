// The main window in the test process, with fake ports: its layout against
// the design, the start-up (caption by the receiver binding, settings, the
// dialogs), and its handlers driven by real input: profiles, the repeat
// count, the poll timer, minimising, the fixed size, the placing of the
// dialogs, and every way out with its save.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ControlLayout.h"
#include "ProgramRig.h"
#include "UserDriver.h"
#include "config/Settings.h"
#include "support/Tray.h"
#include "support/Waits.h"
#include "app/TelvoRemote.h"
#include "ui/widgets/Application.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/prgname.h"

using namespace telvo::keys;
using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::engine;
using namespace telvo::widgets;
using namespace telvo::ui;
using namespace telvo::app;

namespace {

const std::string Folder = ProgramRig::Folder;

// Two profiles, repeat count 4, key-repeat disabled, a program for "1".
const char* const TwoProfiles =
    "[Common]\r\nPrograms=2\r\nDisableRepeat=1\r\nRepeatCount=4\r\n\r\n"
    "[Applications]\r\nEPAR=1\r\n3=C:\\Apps\\player.exe\r\n\r\n"
    "[Prog0]\r\nProgname=Editor\r\n0=e0\r\n3=e3\r\n\r\n"
    "[Prog1]\r\nProgname=Player\r\n0=p0\r\n34=p34\r\n\r\n";

using Program = ProgramRig;

// A label's place with the size of its text in the controls' font.
ControlLayout LabelAt(const char* text, int left, int top) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Application::DefaultFont());
    RECT extent{0, 0, 0, 0};
    DrawTextA(dc, text, -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return ControlLayout{"Static", text, RECT{left, top, left + extent.right, top + extent.bottom}, false};
}

ControlLayout At(const char* className, const char* text, int left, int top, int width, int height) {
    return ControlLayout{className, text, RECT{left, top, left + width, top + height}, true};
}

// The hints of a form's tooltips, by control.
std::string HintOf(Form& form, const Control& control) {
    HWND tips = form.TooltipWindow();
    const int count = static_cast<int>(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        TOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.lpszText = text;
        if (SendMessageA(tips, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(&tool)) &&
            reinterpret_cast<HWND>(tool.uId) == control.Handle()) {
            return text;
        }
    }
    return "";
}

std::vector<std::string> Entries(const ListBox& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.Count(); ++i) entries.push_back(list.Item(i));
    return entries;
}

std::vector<std::string> Column1(const StringGrid& grid) {
    std::vector<std::string> column;
    for (int row = 0; row < grid.RowCount(); ++row) column.push_back(grid.Cell(1, row));
    return column;
}

std::vector<std::string> Keys(std::initializer_list<std::pair<int, const char*>> set) {
    std::vector<std::string> keys(ButtonCount);
    for (const auto& [row, text] : set) keys[static_cast<size_t>(row)] = text;
    return keys;
}

// The middle of a grid cell in screen coordinates.
POINT CellPoint(const StringGrid& grid, int col, int row) {
    const RECT cell = grid.CellRect(col, row);
    return User::ClientToScreenPoint(grid.Handle(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
}

}  // namespace

TEST(MainWindow, LayoutAgainstTheDesign) {
    Program rig;
    TForm1& form = rig.Start();

    // Created hidden at its first position, with the fixed outer size.
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.Left(), 328);
    EXPECT_EQ(form.Top(), 438);
    EXPECT_EQ(form.Width(), 319);
    EXPECT_EQ(form.Height(), 286);
    EXPECT_EQ(form.Caption(), "Telvo Remote");
    EXPECT_EQ(Application::Title(), "Telvo Remote");
    const LONG_PTR style = GetWindowLongPtrA(form.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_NE(SendMessageA(form.Handle(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageA(form.Handle(), WM_GETICON, ICON_SMALL, 0), 0);

    // The controls are made at the first showing, not at the start.
    EXPECT_TRUE(Children(form.Handle()).empty());
    EXPECT_FALSE(form.ControlsMade());
    form.ShowMainWindow();

    const std::vector<ControlLayout> expected{
        At("ListBox", "", 8, 32, 145, 169),
        At("TelvoStringGrid", "", 160, 32, 145, 169),
        At("Button", "Add", 9, 232, 67, 22),
        At("Button", "Delete", 77, 232, 67, 22),
        At("Button", "Rename", 144, 232, 67, 22),
        At("Button", "Run ...", 211, 232, 67, 22),
        At("Button", "", 278, 232, 27, 22),
        At("Button", "Disable key-repeat", 8, 208, 113, 17),
        At("Edit", "5", 232, 202, 73, 22),
        LabelAt("Profile:", 8, 12),
        LabelAt("Key sequence:", 160, 10),
        LabelAt("Repeat count/s", 152, 208),
    };
    EXPECT_EQ(Children(form.Handle()), expected);
    ExpectDefaultFont(form.Handle());
    EXPECT_EQ(GetWindowLongA(form.DisRepeat.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_FALSE(form.DisRepeat.Checked());
    EXPECT_EQ(form.RepCount.MinValue(), 1);
    EXPECT_EQ(form.RepCount.MaxValue(), 20);

    EXPECT_EQ(HintOf(form, form.AddBut), "Add profile");
    EXPECT_EQ(HintOf(form, form.DelBut), "Delete profile");
    EXPECT_EQ(HintOf(form, form.BitBtn1), "Rename profile");
    EXPECT_EQ(HintOf(form, form.BitBtn2), "Run application window");
    EXPECT_EQ(HintOf(form, form.BitBtn3), "About");

    // The grid: 2 columns of 62, 35 rows of 18, column 0 fixed with the
    // button names, column 1 editable, vertical scroll bar only.
    EXPECT_EQ(form.keylist.ColCount(), 2);
    EXPECT_EQ(form.keylist.ColWidth(0), 62);
    EXPECT_EQ(form.keylist.ColWidth(1), 62);
    EXPECT_EQ(form.keylist.RowCount(), 35);
    EXPECT_EQ(form.keylist.RowHeight(), 18);
    EXPECT_EQ(form.keylist.FixedCols(), 1);
    EXPECT_TRUE(GetWindowLongPtrA(form.keylist.Handle(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLongPtrA(form.keylist.Handle(), GWL_STYLE) & WS_HSCROLL);
    EXPECT_EQ(form.keylist.Cell(0, 0), "TV/FM");
    EXPECT_EQ(form.keylist.Cell(0, 24), "Blank");
    EXPECT_EQ(form.keylist.Cell(0, 34), "Blue");

    // The poll timer runs at the design interval; the tray icon is there.
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_EQ(form.Timer1.Interval(), 100u);
    ASSERT_TRUE(form.CoolTrayIcon1.has_value());
    EXPECT_TRUE(form.CoolTrayIcon1->Visible());

    // The start makes no dialog; each is made when it is first needed, owned
    // by the main window and hidden.
    EXPECT_EQ(rig.program->Form2IfMade(), nullptr);
    EXPECT_EQ(rig.program->ProgsformIfMade(), nullptr);
    EXPECT_EQ(rig.program->AboutformIfMade(), nullptr);
    for (Form* dialog : std::initializer_list<Form*>{&rig.program->Form2(), &rig.program->Progsform(),
                                                     &rig.program->Aboutform()}) {
        EXPECT_EQ(GetWindow(dialog->Handle(), GW_OWNER), form.Handle()) << dialog->Caption();
        EXPECT_FALSE(dialog->Visible()) << dialog->Caption();
    }

    // Shown from the tray: Tab walks the controls in the designed order.
    std::vector<std::string> walk;
    RunWhileShown([&](User& user) {
        user.WaitUntil([&] { return user.Focus() == form.progs.Handle(); }, "the focus on the profile list");
        for (int step = 0; step < 9; ++step) {
            user.Press(VK_TAB);
            walk.push_back(ClassName(user.Focus()) + ":" + WindowText(user.Focus()));
        }
        Screenshot("TForm1-empty");
    });
    EXPECT_EQ(walk, (std::vector<std::string>{"TelvoStringGrid:", "Button:Add", "Button:Delete", "Button:Rename",
                                              "Button:Run ...", "Button:", "Button:Disable key-repeat", "Edit:5",
                                              "ListBox:"}));
}

TEST(MainWindow, TrayIconIsAddedAgainWhenTheTaskbarIsCreated) {
    Program rig;
    TForm1& form = rig.Start();
    HWND owner = form.CoolTrayIcon1->Window();
    ASSERT_TRUE(TrayHoldsIcon(owner, TrayIcon::IconId));
    // A new taskbar holds no icons: the icon is gone when it announces itself.
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = TrayIcon::IconId;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    ASSERT_FALSE(TrayHoldsIcon(owner, TrayIcon::IconId));
    SendMessageA(owner, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(TrayHoldsIcon(owner, TrayIcon::IconId));
    // A taskbar that still holds it (the message came from elsewhere) keeps it.
    SendMessageA(owner, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(TrayHoldsIcon(owner, TrayIcon::IconId));
    EXPECT_TRUE(form.CoolTrayIcon1->Visible());
}

TEST(MainWindow, CaptionAndTimerFollowTheReceiverBinding) {
    const struct {
        bool loads;
        ReceiverEntryPoints exports;
        const char* caption;
        bool timer;
        std::vector<std::string> calls;
    } cases[] = {
        {true, {true, true, true, true}, "Telvo Remote", true, {"Load avertv32.dll", "Flag 0"}},
        {true, {false, true, false, false}, "AVerMedia remote control", true, {"Load avertv32.dll"}},
        {true, {true, false, true, true}, "Telvo Remote: connect failed!", false, {"Load avertv32.dll"}},
        {false, {}, "Telvo Remote: connect failed!", false, {"Load avertv32.dll"}},
    };
    for (const auto& c : cases) {
        Program rig(nullptr, c.loads);
        rig.receiver.Exports = c.exports;
        TForm1& form = rig.Start();
        EXPECT_EQ(form.Caption(), c.caption);
        EXPECT_EQ(form.Timer1.Enabled(), c.timer) << c.caption;
        EXPECT_EQ(rig.receiver.Calls, c.calls) << c.caption;
    }
}

// With a LIRC server set the program is usable without the card's library;
// the tray icon's tip tells the server's state.
TEST(MainWindow, WithALircServerTheCaptionAndTheTipTellItsState) {
    Program rig("[Lirc]\r\nServer=localhost:9000\r\n", false);
    TForm1& form = rig.Start();
    EXPECT_EQ(form.Caption(), "Telvo Remote");
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(rig.lirc.Calls, (std::vector<std::string>{"Open localhost:9000"}));
    EXPECT_EQ(form.CoolTrayIcon1->Tip(), "Telvo Remote - LIRC: connecting");
    rig.lirc.Events->LircConnected();
    EXPECT_EQ(form.CoolTrayIcon1->Tip(), "Telvo Remote - LIRC: connected");
    rig.lirc.Events->LircFailed();
    EXPECT_EQ(form.CoolTrayIcon1->Tip(), "Telvo Remote - LIRC: not reachable, retrying");
    // What the notification area holds: the tip as set.
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = form.CoolTrayIcon1->Window();
    data.uID = TrayIcon::IconId;
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));

    Program none(nullptr, false);
    EXPECT_EQ(none.Start().Caption(), "Telvo Remote: connect failed!");
    EXPECT_EQ(none.Form1().CoolTrayIcon1->Tip(), "Telvo Remote");
    EXPECT_TRUE(none.lirc.Calls.empty());
    Program invalid("[Lirc]\r\nServer=no such host\r\n");
    EXPECT_EQ(invalid.Start().CoolTrayIcon1->Tip(), "Telvo Remote - LIRC: the address is not valid");
}

TEST(MainWindow, StartUpLoadsTheSettingsIntoTheWindowAndTheDialog) {
    Program rig(TwoProfiles);
    TForm1& form = rig.Start();
    EXPECT_EQ(form.Timer1.Interval(), 250u);
    form.ShowMainWindow();
    EXPECT_EQ(form.RepCount.Text(), "4");
    EXPECT_EQ(form.Timer1.Interval(), 250u);
    EXPECT_TRUE(form.DisRepeat.Checked());
    EXPECT_EQ(Entries(form.progs), (std::vector<std::string>{"Editor", "Player"}));
    EXPECT_EQ(form.progs.ItemIndex(), 0);
    EXPECT_EQ(Column1(form.keylist), Keys({{0, "e0"}, {3, "e3"}}));
    ASSERT_NE(rig.Engine().Profiles().CurrentLayout(), nullptr);
    EXPECT_EQ(rig.Engine().Profiles().CurrentLayout()->Name, "Editor");
    TProgsform& progsform = rig.program->Progsform();
    EXPECT_EQ(&progsform.Table(), &rig.Engine().Applications());
    EXPECT_EQ(rig.Engine().Applications().ProgramPath(3), "C:\\Apps\\player.exe");
    EXPECT_TRUE(rig.Engine().Applications().LaunchWhileProfile());
    EXPECT_EQ(progsform.keylist.Cell(1, 3), "C:\\Apps\\player.exe");
    EXPECT_TRUE(progsform.CheckBox1.Checked());

    // A stored count of 5 shows no change: the interval stays at 100 ms, also
    // once the window has shown its controls.
    Program five("[Common]\r\nRepeatCount=5\r\n");
    EXPECT_EQ(five.Start().Timer1.Interval(), 100u);
    five.Form1().ShowMainWindow();
    EXPECT_EQ(five.Form1().RepCount.Text(), "5");
    EXPECT_EQ(five.Form1().Timer1.Interval(), 100u);
    // Out of range: held in 1..20 by the control.
    Program high("[Common]\r\nRepeatCount=99\r\n");
    EXPECT_EQ(high.Start().Timer1.Interval(), 50u);
    high.Form1().ShowMainWindow();
    EXPECT_EQ(high.Form1().RepCount.Text(), "20");
    EXPECT_EQ(high.Form1().Timer1.Interval(), 50u);
}

TEST(MainWindow, RepeatCountSetsThePollInterval) {
    Program rig;
    TForm1& form = rig.Start();
    form.ShowMainWindow();
    std::vector<unsigned> intervals;
    RunWhileShown([&](User& user) {
        auto interval = [&] { return user.Ui().Get<unsigned>([&] { return form.Timer1.Interval(); }); };
        user.ClickOn(form.RepCount.Handle());
        user.Press(VK_UP);
        intervals.push_back(interval());
        user.Press(VK_DOWN);
        intervals.push_back(interval());
        // Cleared text counts as 1.
        user.Press(VK_END);
        user.Press(VK_BACK);
        intervals.push_back(interval());
        user.Type("17");
        intervals.push_back(interval());
    });
    EXPECT_EQ(intervals, (std::vector<unsigned>{166, 200, 1000, 58}));
}

// A press before the window was ever shown: its first showing shows what the
// press left, the followed profile or, after a press that matched none, the
// profile shown before (selected, with its sequences; none current).
TEST(MainWindow, TimerTickPollsAndDispatchesToTheFollowedProfile) {
    const struct {
        const char* caption;
        int selected;
        std::vector<std::string> column;
        const char* current;
        std::vector<std::string> typed;
    } cases[] = {
        {"Music Player - track 3", 1, Keys({{0, "p0"}, {34, "p34"}}), "Player",
         // "p0": p and 0, each pressed and released with a yield after it.
         {"down 80 25", "up 80 25", "yield", "down 48 11", "up 48 11", "yield"}},
        {"Calculator", 0, Keys({{0, "e0"}, {3, "e3"}}), nullptr, {}},
    };
    for (const auto& c : cases) {
        Program rig(TwoProfiles);
        rig.desktop.Caption = c.caption;
        TForm1& form = rig.Start();
        // Ready-flag reading 0xE3: code 0xA3, the "TV/FM" button.
        rig.receiver.Readings.push_back({1, 0xE3});
        RunWhileShown([&](User& user) {
            user.WaitUntil([&] { return user.Ui().Get<bool>([&] { return rig.receiver.Readings.empty(); }); },
                           "the press to be read");
            // Two more polls: whatever the press typed is in.
            const int polls = user.Ui().Get<int>([&] { return rig.Polls(); });
            user.WaitUntil([&] { return user.Ui().Get<int>([&] { return rig.Polls(); }) >= polls + 2; },
                           "two more polls");
        });
        EXPECT_EQ(rig.Engine().Dispatch().LastCaption, c.caption);
        EXPECT_EQ(rig.keyboard.Events, c.typed) << c.caption;
        const tKeyLayout* current = rig.Engine().Profiles().CurrentLayout();
        if (c.current) {
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current->Name, c.current);
        } else {
            EXPECT_EQ(current, nullptr) << c.caption;
        }
        EXPECT_FALSE(form.ControlsMade());
        form.ShowMainWindow();
        EXPECT_EQ(form.progs.ItemIndex(), c.selected) << c.caption;
        EXPECT_EQ(Column1(form.keylist), c.column) << c.caption;
    }
}

TEST(MainWindow, ProfilesFromTheButtonsAndTheGrid) {
    Program rig(TwoProfiles);
    TForm1& form = rig.Start();
    TForm2& nameDialog = rig.program->Form2();
    form.ShowMainWindow();
    bool renameOpenedADialog = false;
    RunWhileShown([&](User& user) {
        auto ui = [&](auto function) { user.Ui().Call(function); };
        auto dialogShown = [&] { return IsWindowVisible(nameDialog.Handle()) != FALSE; };

        // Add: an empty name field, Enter gives OK; the new profile is
        // appended, selected and current, its sequences empty.
        user.ClickOn(form.AddBut.Handle());
        user.WaitUntil(dialogShown, "the name dialog");
        EXPECT_EQ(WindowText(nameDialog.Edit1.Handle()), "");
        user.Type("Browser");
        user.Press(VK_RETURN);
        user.WaitUntil([&] { return !dialogShown(); }, "the name dialog to close");

        // Add, then Escape: nothing changes.
        user.ClickOn(form.AddBut.Handle());
        user.WaitUntil(dialogShown, "the name dialog");
        user.Type("Ignored");
        user.Press(VK_ESCAPE);
        user.WaitUntil([&] { return !dialogShown(); }, "the name dialog to close");

        // Typing into column 1 stores each change in the current profile.
        const POINT cell = CellPoint(form.keylist, 1, 2);
        user.Click(cell.x, cell.y);
        user.Type("abc");
        user.Press(VK_RETURN);

        // Rename: the dialog shows the current name.
        user.ClickOn(form.BitBtn1.Handle());
        user.WaitUntil(dialogShown, "the name dialog");
        EXPECT_EQ(WindowText(nameDialog.Edit1.Handle()), "Browser");
        user.Press(VK_END);
        user.Type(" 2");
        user.Press(VK_RETURN);
        user.WaitUntil([&] { return !dialogShown(); }, "the name dialog to close");
        Screenshot("TForm1-profiles");

        // A click on the first entry selects the profile and shows its keys.
        user.ClickOn(form.progs.Handle(), 20, 5);
        ui([&] { EXPECT_EQ(rig.Engine().Profiles().CurrentLayout()->Name, "Editor"); });

        // Delete with the first entry selected, then with nothing selected.
        user.ClickOn(form.DelBut.Handle());
        ui([&] { EXPECT_EQ(form.progs.ItemIndex(), -1); });
        user.ClickOn(form.DelBut.Handle());

        // No profile current: Rename opens no dialog.
        ui([&] { rig.Engine().Profiles().FollowCaption("no profile here"); });
        user.ClickOn(form.BitBtn1.Handle());
        renameOpenedADialog = dialogShown();
    });
    EXPECT_FALSE(renameOpenedADialog);
    EXPECT_EQ(Entries(form.progs), (std::vector<std::string>{"Player", "Browser 2"}));
    const tKeyLayout* browser = rig.Engine().Profiles().FirstLayout()->Next.get();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Name, "Browser 2");
    EXPECT_EQ(browser->Keys[2], "abc");
    EXPECT_EQ(rig.Engine().Profiles().CurrentLayout(), nullptr);
}

TEST(MainWindow, RecordingKeysIntoACellOfTheGrid) {
    Program rig(TwoProfiles);
    TForm1& form = rig.Start();
    form.ShowMainWindow();
    struct Seen {
        int row = -1;
        POINT menu{};
        POINT expected{};
    };
    std::vector<Seen> menus;
    RunWhileShown([&](User& user) {
        auto ui = [&](auto function) { user.Ui().Call(function); };
        auto recording = [] { return User::FindVisibleWindow(nullptr, "Record keys"); };
        // The menu opened by the last step: where it is, and the selected row.
        auto menuSeen = [&](POINT expected) {
            HWND menu = nullptr;
            user.WaitUntil([&] { return (menu = User::FindVisibleWindow("#32768", nullptr)) != nullptr; }, "the menu");
            RoundTrip(menu);
            RECT bounds{};
            GetWindowRect(menu, &bounds);
            menus.push_back({user.Ui().Get<int>([&] { return form.keylist.Row(); }), POINT{bounds.left, bounds.top}, expected});
            return bounds;
        };
        // Shift+A and Enter in the recording, then OK or Cancel.
        auto record = [&](const char* button) {
            HWND dialog = nullptr;
            user.WaitUntil([&] { return (dialog = recording()) != nullptr; }, "the recording");
            if (!WaitForForeground(dialog)) throw ScriptFailure("the recording is not in front");
            user.Press('A', true);
            user.Press(VK_RETURN);
            HWND keys = FindWindowExA(dialog, nullptr, "TelvoKeyCapture", nullptr);
            user.WaitUntil([&] { return WindowText(keys) == "A_ENTER_"; }, "the keys recorded");
            user.ClickOn(FindWindowExA(dialog, nullptr, "Button", button));
            user.WaitUntil([&] { return recording() == nullptr; }, "the recording to close");
        };
        auto below = [&](int row) {
            const RECT cell = form.keylist.CellRect(1, row);
            return User::ClientToScreenPoint(form.keylist.Handle(), cell.left, cell.bottom);
        };

        // A right click on a button's name selects its cell, and the menu's
        // item records into it.
        const POINT name = CellPoint(form.keylist, 0, 5);
        user.RightClick(name.x, name.y);
        const RECT menu = menuSeen(name);
        user.Click((menu.left + menu.right) / 2, (menu.top + menu.bottom) / 2);
        record("OK");

        // F3 records into the selected cell; Cancel leaves it.
        user.Press(VK_DOWN);
        user.Press(VK_F3);
        record("Cancel");

        // Shift+F10 opens the menu below the selected cell; Escape closes it.
        user.Press(VK_F10, true);
        menuSeen(below(6));
        user.Press(VK_ESCAPE);
        user.WaitUntil([] { return User::FindVisibleWindow("#32768", nullptr) == nullptr; }, "the menu to close");

        // After a press that matched no profile, the menu key and the item:
        // the profile that the list shows selected gets the recording.
        ui([&] { rig.Engine().Profiles().FollowCaption("no profile here"); });
        user.Press(VK_APPS);
        const RECT keyMenu = menuSeen(below(6));
        user.Click((keyMenu.left + keyMenu.right) / 2, (keyMenu.top + keyMenu.bottom) / 2);
        record("OK");
    });
    // Each menu for the row selected, at the mouse or below the cell.
    ASSERT_EQ(menus.size(), 3u);
    const int rows[] = {5, 6, 6};
    for (std::size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].row, rows[i]) << i;
        EXPECT_EQ(menus[i].menu.x, menus[i].expected.x) << i;
        EXPECT_EQ(menus[i].menu.y, menus[i].expected.y) << i;
    }
    EXPECT_EQ(Column1(form.keylist), Keys({{0, "e0"}, {3, "e3"}, {5, "A_ENTER_"}, {6, "A_ENTER_"}}));
    const tKeyLayout* editor = rig.Engine().Profiles().FirstLayout();
    EXPECT_EQ(editor->Keys[5], "A_ENTER_");
    EXPECT_EQ(editor->Keys[6], "A_ENTER_");
    EXPECT_EQ(rig.Engine().Profiles().CurrentLayout(), editor);
}

TEST(MainWindow, FixedSizeAndMinimiseToTheTray) {
    Program rig;
    TForm1& form = rig.Start();
    form.ShowMainWindow();
    RunWhileShown([&](User& user) {
        // Dragging the frame's corner: the size springs back.
        RECT outer{};
        GetWindowRect(form.Handle(), &outer);
        user.Drag(outer.right - 2, outer.bottom - 2, outer.right + 60, outer.bottom - 40);
        user.Ui().Call([&] {
            EXPECT_EQ(form.Width(), 319);
            EXPECT_EQ(form.Height(), 286);
            form.SetBounds(form.Left(), form.Top(), 500, 120);
            EXPECT_EQ(form.Width(), 319);
            EXPECT_EQ(form.Height(), 286);
            form.SetPosition(200, 150);
        });

        // The Minimise button hides the window; the tray brings it back where it was.
        SendMessageA(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_FALSE(IsWindowVisible(form.Handle()));
        user.Ui().Call([&] { form.ShowMainWindow(); });
        // Minimised by other means: hidden as well, and restored in the normal state.
        ShowWindow(form.Handle(), SW_MINIMIZE);
        EXPECT_FALSE(IsWindowVisible(form.Handle()));
        user.Ui().Call([&] { form.ShowMainWindow(); });
        // A click while it is visible leaves it visible.
        user.Ui().Call([&] { form.CoolTrayIcon1Click(); });
    });
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(IsIconic(form.Handle()));
    EXPECT_EQ(form.Left(), 200);
    EXPECT_EQ(form.Top(), 150);
    EXPECT_EQ(form.Width(), 319);
    EXPECT_EQ(form.Height(), 286);
}

TEST(MainWindow, DialogsArePlacedOverTheMainWindow) {
    Program rig;
    TForm1& form = rig.Start();
    TProgsform& progsform = rig.program->Progsform();
    TAboutform& about = rig.program->Aboutform();
    form.ShowMainWindow();
    struct Placement {
        int mainLeft, mainTop;
        Form* dialog;
        POINT seen;
    };
    std::vector<Placement> placements{{100, 100, &progsform, {}}, {0, 0, &progsform, {}}, {500, 300, &about, {}}};
    RunWhileShown([&](User& user) {
        for (Placement& placement : placements) {
            user.Ui().Call([&] { form.SetPosition(placement.mainLeft, placement.mainTop); });
            user.ClickOn(placement.dialog == &about ? form.BitBtn3.Handle() : form.BitBtn2.Handle());
            user.WaitUntil([&] { return IsWindowVisible(placement.dialog->Handle()) != FALSE; }, "the dialog");
            RECT bounds{};
            GetWindowRect(placement.dialog->Handle(), &bounds);
            placement.seen = POINT{bounds.left, bounds.top};
            PostMessageA(placement.dialog->Handle(), WM_CLOSE, 0, 0);
            user.WaitUntil([&] { return !IsWindowVisible(placement.dialog->Handle()); }, "the dialog to close");
        }
    });
    for (const Placement& placement : placements) {
        const int width = placement.dialog->Width();
        const int height = placement.dialog->Height();
        EXPECT_EQ(placement.seen.x, placement.mainLeft + 319 / 2 - width / 2) << placement.dialog->Caption();
        EXPECT_EQ(placement.seen.y, placement.mainTop + 286 / 2 - height / 2) << placement.dialog->Caption();
    }
}

TEST(MainWindow, EachDialogIsMadeAtItsFirstShowingAndKeptForTheNext) {
    Program rig(TwoProfiles);
    TForm1& form = rig.Start();
    form.ShowMainWindow();
    struct Opening {
        HWND button;
        const char* caption;
        HWND shown[2];
    };
    Opening openings[] = {{form.AddBut.Handle(), "Program name", {}},
                          {form.BitBtn2.Handle(), "Run application", {}},
                          {form.BitBtn3.Handle(), "About", {}}};
    RunWhileShown([&](User& user) {
        for (int round = 0; round < 2; ++round) {
            for (Opening& opening : openings) {
                user.ClickOn(opening.button);
                HWND dialog = nullptr;
                user.WaitUntil([&] { return (dialog = User::FindVisibleWindow(nullptr, opening.caption)) != nullptr; },
                               opening.caption);
                opening.shown[round] = dialog;
                // The Run application dialog's selection moves to row 3 ("1").
                if (round == 0 && std::string(opening.caption) == "Run application") {
                    for (int step = 0; step < 3; ++step) user.Press(VK_DOWN);
                }
                PostMessageA(dialog, WM_CLOSE, 0, 0);
                user.WaitUntil([&] { return !IsWindowVisible(dialog); }, "the dialog to close");
            }
        }
    });
    for (const Opening& opening : openings) {
        EXPECT_NE(opening.shown[0], nullptr) << opening.caption;
        EXPECT_EQ(opening.shown[1], opening.shown[0]) << opening.caption;
    }
    // The dialog made at its first showing shows the table that the start
    // loaded, and keeps its selection.
    const TProgsform* progsform = rig.program->ProgsformIfMade();
    ASSERT_NE(progsform, nullptr);
    EXPECT_EQ(progsform->keylist.Cell(1, 3), "C:\\Apps\\player.exe");
    EXPECT_EQ(progsform->SelectedAppRow, 3);
    EXPECT_EQ(progsform->BitBtn2.Text(), "Browse (1)");
    EXPECT_EQ(Entries(form.progs), (std::vector<std::string>{"Editor", "Player"}));
}

TEST(MainWindow, EveryWayOutSavesAndAFailedSaveKeepsTheProgramRunning) {
    // The Close button: a failed save shows the error box, and with its
    // Cancel the program goes on; once the fault is gone, the next close
    // saves and ends it.
    {
        Program rig(TwoProfiles);
        TForm1& form = rig.Start();
        form.ShowMainWindow();
        rig.files.FailReplaceWith = std::error_code(ERROR_SHARING_VIOLATION, std::system_category());
        ErrorBox box;
        bool endedAfterFailure = true;
        RunWhileShown([&](User& user) {
            PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
            box = ReadAndCloseErrorBox(user, GetCurrentProcessId(), "Cancel");
            endedAfterFailure = rig.Ended(user);
            EXPECT_TRUE(IsWindowVisible(form.Handle()));
            user.Ui().Call([&] { rig.files.FailReplaceWith = {}; });
            PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
            user.WaitUntil([&] { return rig.Ended(user); }, "the program to end");
        });
        EXPECT_EQ(box.caption, "Telvo Remote");
        EXPECT_EQ(box.text.rfind("Cannot save " + SettingsPath(Folder), 0), 0u) << box.text;
        EXPECT_FALSE(endedAfterFailure);
        EXPECT_EQ(TakeQuitMessage(), 0);
        EXPECT_EQ(rig.Saved(), SettingsFileText(rig.Engine().Profiles(), rig.Engine().Applications(), RepeatSettings{4, true}));
        // The hand-written start file is kept before it is replaced.
        EXPECT_EQ(rig.files.Files[Folder + SettingsBackupFileName], TwoProfiles);
    }
    // "Unload" while the Add dialog is open: the state of that moment is
    // saved, the dialog ends with Cancel and the Add changes nothing.
    {
        Program rig(TwoProfiles);
        TForm1& form = rig.Start();
        TForm2& nameDialog = rig.program->Form2();
        form.ShowMainWindow();
        RunWhileShown([&](User& user) {
            user.ClickOn(form.AddBut.Handle());
            user.WaitUntil([&] { return IsWindowVisible(nameDialog.Handle()) != FALSE; }, "the name dialog");
            user.Type("Not added");
            user.Ui().Call([&] { form.Exit1Click(); });
            user.WaitUntil([&] { return !IsWindowVisible(nameDialog.Handle()); }, "the name dialog to close");
        });
        EXPECT_EQ(TakeQuitMessage(), 0);
        EXPECT_EQ(nameDialog.ModalResult(), ModalResultCancel);
        EXPECT_EQ(Entries(form.progs), (std::vector<std::string>{"Editor", "Player"}));
        EXPECT_EQ(rig.Saved(), SettingsFileText(rig.Engine().Profiles(), rig.Engine().Applications(), RepeatSettings{4, true}));
        EXPECT_EQ(rig.Saved().find("Not added"), std::string::npos);
    }
    // "Unload" before the window was ever shown saves what the start read.
    {
        Program rig(TwoProfiles);
        TForm1& form = rig.Start();
        RunWhileShown([&](User& user) { user.Ui().Call([&] { form.Exit1Click(); }); });
        EXPECT_EQ(TakeQuitMessage(), 0);
        EXPECT_FALSE(form.ControlsMade());
        EXPECT_EQ(rig.Saved(), SettingsFileText(rig.Engine().Profiles(), rig.Engine().Applications(), RepeatSettings{4, true}));
    }
    // The end of the session, with the window never shown: saved before the
    // answer, which is yes, also when the save fails.
    for (bool failing : {false, true}) {
        Program rig(TwoProfiles);
        TForm1& form = rig.Start();
        if (failing) rig.files.FailReplaceWith = std::error_code(ERROR_DISK_FULL, std::system_category());
        LRESULT answer = 0;
        RunWhileShown([&](User& user) {
            std::thread query([&] {
                answer = SendMessageA(form.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
            });
            if (failing) ReadAndCloseErrorBox(user);
            query.join();
        });
        EXPECT_EQ(answer, TRUE);
        EXPECT_EQ(TakeQuitMessage().has_value(), !failing);
        EXPECT_EQ(rig.Saved(), failing ? std::string(TwoProfiles)
                                       : SettingsFileText(rig.Engine().Profiles(), rig.Engine().Applications(), RepeatSettings{4, true}));
    }
}
