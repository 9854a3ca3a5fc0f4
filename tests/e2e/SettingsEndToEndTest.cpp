// The real remote.exe and what the user keeps in remote.ini: edits made
// after a press in a window that names no profile, a hand-written file with
// quoted values, and a file that another program holds while the program
// starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

// The "1" button of the remote in the ready-flag interface: code 0x98,
// button index 3.
const char* const ButtonOne = "1 0x98\r\n";

// Every key line of a section, empty except those given.
std::string Section(const std::string& head, const std::vector<std::string>& lines) {
    std::string text = head + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text + "\r\n";
}

class SettingsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // An icon left by an earlier program would take the first place.
        ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    }

    // Queues one press and waits until the poll has moved on past it, so the
    // press has been carried out.
    static void PressAndWait(const RemoteInstance& remote, const char* reading) {
        remote.AppendScript(reading);
        ASSERT_TRUE(remote.WaitForMorePolls(2)) << "the poll did not go on";
    }

    // Closes the main window as its Close button does, and waits for the end.
    static void CloseAndWaitForExit(const RemoteInstance& remote) {
        PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(remote.WaitForExit(5000)) << "the program did not end";
    }

    UiThread ui;
    User user{ui};
};

// The main window in front names no profile: a press there leaves none
// current. A grid edit typed afterwards, and a Rename, still reach the
// profile that progs shows selected, and the save keeps them.
TEST_F(SettingsEndToEnd, EditsAfterAPressThatMatchedNoProfileAreSaved) {
    RemoteInstance remote("edit-after-press");
    remote.WriteSettings("[Common]\r\nPrograms=2\r\n[Prog0]\r\nProgname=Editor\r\n0=old\r\n"
                         "[Prog1]\r\nProgname=Player\r\n");
    remote.Start();
    const POINT icon = TrayIconPoint();
    user.Click(icon.x, icon.y);
    HWND main = remote.MainWindow();
    ASSERT_TRUE(WaitForForeground(main)) << "the main window in front";
    PressAndWait(remote, ButtonOne);

    // Typed into row 0 (TV/FM) of column 1: the first key replaces the text,
    // and the keys after it follow where it left the caret.
    HWND grid = FindWindowExA(main, nullptr, "TelvoStringGrid", nullptr);
    ASSERT_NE(grid, nullptr);
    user.ClickOn(grid, 80, 9);
    user.Type("abc");
    // The first key makes the cell's editor.
    HWND editor = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (editor = FindWindowExA(grid, nullptr, "Edit", nullptr)) && EditTextOf(editor) == "abc"; }, 5000))
        << EditTextOf(editor);

    // Another window that names no profile comes to the front and a press
    // goes there; back in the main window, Rename opens with the selected
    // entry's name and renames it.
    {
        TargetWindow calculator("Calculator");
        PressAndWait(remote, ButtonOne);
    }
    user.ClickOn(FindWindowExA(main, nullptr, "Button", "Rename"));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (HWND window : remote.VisibleWindows())
                if (WindowText(window) == "Program name") dialog = window;
            return dialog != nullptr;
        },
        5000))
        << "Rename opened no dialog";
    HWND name = FindWindowExA(dialog, nullptr, "Edit", nullptr);
    EXPECT_EQ(EditTextOf(name), "Editor");
    ASSERT_TRUE(WaitForForeground(dialog)) << "the dialog in front";
    user.Type("Writer");
    user.Press(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }, 5000));
    Screenshot("e2e-edits-after-a-press");

    CloseAndWaitForExit(remote);
    const std::vector<std::string> lines = CrLfLines(remote.Settings());
    ASSERT_GT(lines.size(), 46u);
    EXPECT_EQ(lines[43], "[Prog0]");
    EXPECT_EQ(lines[44], "Progname=Writer");
    EXPECT_EQ(lines[45], "0=abc");
}

// A file written by hand the usual Windows way: a quoted program path with a
// blank in it launches, and a quoted profile name matches its window.
TEST_F(SettingsEndToEnd, QuotedValuesOfAHandWrittenFileWork) {
    RemoteInstance remote("quoted-values");
    const std::string tools = remote.Folder() + "Program Files\\";
    CreateDirectoryA(tools.c_str(), nullptr);
    DeleteFileA((tools + "launch_marker.out").c_str());
    ASSERT_TRUE(CopyFileA((TestFolder() + "launch_marker.exe").c_str(), (tools + "launch_marker.exe").c_str(), FALSE));
    const std::string handWritten = "[Common]\r\nPrograms=1\r\n"
                                    "[Applications]\r\n3 = \"" + tools + "launch_marker.exe\"\r\n"
                                    "[Prog0]\r\nProgname=\"Alpha\"\r\n3='alpha one'\r\n";
    remote.WriteSettings(handWritten);
    remote.Start();

    {
        TargetWindow alpha("Alpha window");
        remote.AppendScript(ButtonOne);
        EXPECT_TRUE(WaitFor([&] { return alpha.Text() == "alpha one"; }, 5000)) << alpha.Text();
    }
    // No profile in front now: the button starts its program.
    TargetWindow other("Another window");
    remote.AppendScript(ButtonOne);
    std::string marker;
    EXPECT_TRUE(WaitFor([&] { return !(marker = ReadWholeFile(tools + "launch_marker.out")).empty(); }, 20000))
        << "the quoted path was not launched";
    EXPECT_EQ(CrLfLines(marker).at(0) + "\\", tools);  // started in the folder of its path

    // The save writes the values as they mean, and keeps the hand-written
    // file beside it.
    CloseAndWaitForExit(remote);
    const std::string saved = remote.Settings();
    EXPECT_NE(saved.find("\r\n3=" + tools + "launch_marker.exe\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\nProgname=Alpha\r\n"), std::string::npos) << saved;
    EXPECT_EQ(ReadWholeFile(remote.Folder() + "remote.ini.bak"), handWritten);
}

// Another program holds remote.ini while the program starts: the error box
// says so, the program runs with the defaults, and a close without changes
// leaves the file as it was.
TEST_F(SettingsEndToEnd, AFileHeldAtStartIsSaidAndLeftAsItIs) {
    RemoteInstance remote("held-at-start");
    const std::string original =
        Section("[Common]", {"Programs=1"}) + Section("[Prog0]", {"Progname=Player", "3=_ENTER_"});
    remote.WriteSettings(original);
    HANDLE held = CreateFileA(remote.SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    remote.Start();

    const ErrorBox box = ReadAndCloseErrorBox(user, remote.ProcessId());
    EXPECT_EQ(box.caption, "Telvo Remote");
    EXPECT_EQ(box.text.rfind("Cannot read " + remote.SettingsPath() + ": ", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("not overwritten"), std::string::npos) << box.text;
    ASSERT_TRUE(WaitFor([&] { return remote.VisibleWindows("#32770").empty(); }, 5000));
    EXPECT_TRUE(remote.Running());
    CloseHandle(held);

    CloseAndWaitForExit(remote);
    EXPECT_EQ(remote.Settings(), original);
    EXPECT_EQ(GetFileAttributesA((remote.Folder() + "remote.ini.bak").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
