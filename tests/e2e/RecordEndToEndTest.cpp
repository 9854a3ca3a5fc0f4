// The real remote.exe: keys recorded from the X server's keyboard into a cell
// of the main window's grid, saved in remote.ini when the program closes, and
// typed back by a remote press into the program that the profile names.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

// The "1" button of the remote in the ready-flag interface: code 0x98,
// button index 3, the grid's row 3.
const char* const ButtonOne = "1 0x98\r\n";

// The middle of a cell of column 1 in the grid's client area: columns of 62
// pixels and rows of 18, each with a line of 1 after it.
POINT Column1Cell(int row) { return POINT{63 + 31, row * 19 + 9}; }

}  // namespace

TEST(RecordEndToEnd, ARecordingIsSavedAndTypesBackTheSameText) {
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    UiThread ui;
    User user(ui);
    RemoteInstance remote("record");
    remote.WriteSettings("[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=Recorded\r\n");
    remote.Start();
    ASSERT_TRUE(WaitFor(TrayIconShown, 5000)) << "no tray icon";
    const POINT icon = TrayIconPoint();
    user.Click(icon.x, icon.y);
    HWND main = remote.MainWindow();
    ASSERT_TRUE(WaitForForeground(main)) << "the main window in front";

    // The cell of the button "1" selected with a click, F3 records into it.
    HWND grid = FindWindowExA(main, nullptr, "TelvoStringGrid", nullptr);
    ASSERT_NE(grid, nullptr);
    const POINT cell = Column1Cell(3);
    user.ClickOn(grid, cell.x, cell.y);
    user.Press(VK_F3);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = User::FindVisibleWindow(nullptr, "Record keys", remote.ProcessId())) != nullptr; },
                        5000))
        << "no recording";
    ASSERT_TRUE(WaitForForeground(dialog)) << "the recording in front";
    HWND keys = FindWindowExA(dialog, nullptr, "TelvoKeyCapture", nullptr);
    const struct {
        const char* keys;
        const char* notation;
    } steps[] = {
        {"type \"Hello, World!\"", "Hello, World!"},
        {"key BackSpace", "Hello, World!_BKSP_"},
        {"type ?", "Hello, World!_BKSP_?"},
    };
    for (const auto& step : steps) {
        User::XServerKeys(step.keys);
        EXPECT_TRUE(WaitFor([&] { return EditTextOf(keys) == step.notation; }, 5000))
            << step.keys << ": " << EditTextOf(keys);
    }
    Screenshot("e2e-record-keys");
    user.ClickOn(FindWindowExA(dialog, nullptr, "Button", "OK"));
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }, 5000)) << "the recording stayed open";

    // The close saves it in the profile's line for the button.
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(remote.WaitForExit(5000)) << "the program did not end";
    const std::vector<std::string> lines = CrLfLines(remote.Settings());
    const auto profile = std::find(lines.begin(), lines.end(), "[Prog0]");
    ASSERT_GT(lines.end() - profile, 5);
    EXPECT_EQ(profile[1], "Progname=Recorded");
    EXPECT_EQ(profile[5], "3=Hello, World!_BKSP_?");

    // The saved file, read by the program again: a press of "1" with a
    // window in front that the profile names types the same text.
    RemoteInstance again("record-typed-back");
    again.WriteSettings(remote.Settings());
    again.Start();
    TargetWindow target("Recorded text");
    again.AppendScript(ButtonOne);
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "Hello, World?"; }, 5000)) << target.Text();
}
