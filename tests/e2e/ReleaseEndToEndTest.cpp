// The remote.exe that users run: the i686 build, with the i686 receiver
// double beside it, under the 32-bit Wine on an emulated CPU, driven from this
// 64-bit test program. It checks what only the i686 build can get wrong: the
// receiver's entry points are stdcall and exported by undecorated names (a
// wrong convention unbalances the stack at every call with an argument, a
// decorated name is not found); the structures handed to Windows have other
// sizes there (NOTIFYICONDATAA of the tray icon, INPUT of SendInput, the raw
// input of a HID remote, whose device the prefix's 64-bit driver serves);
// pointers kept with windows are 32-bit; and exceptions unwind through DWARF
// tables, which cannot pass frames of Windows, so a save that fails inside a
// window procedure ends the program unless it is caught there. Starting a
// 32-bit process costs about a minute on the emulated CPU, so one start
// carries the whole group, and waits for what the program does for the first
// time are long (its code is translated then).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/HidTestDevice.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

// Generous: on a machine busy with builds the emulated start took 5 minutes.
constexpr DWORD StartTime = 600000;
constexpr DWORD FirstTime = 120000;

// The folder of the win32 build (REMOTE_I686_BUILD, set by CTest), with "\".
std::string ReleaseBuild() {
    const char* folder = std::getenv("REMOTE_I686_BUILD");
    return folder && *folder ? std::string(folder) + "\\" : std::string();
}

// A section of remote.ini as the program writes it: every button's line,
// empty except the one given.
std::string Section(const std::string& head, const std::string& first, int button, const std::string& value) {
    std::string text = head + "\r\n" + first;
    for (int key = 0; key < 35; ++key) text += std::to_string(key) + "=" + (key == button ? value : "") + "\r\n";
    return text + "\r\n";
}

std::string Common(int programs) {
    return "[Common]\r\nPrograms=" + std::to_string(programs) + "\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n";
}

// What the double logs for one press found waiting: the flag set, the value
// read, the flag set to bit 6 of the value.
std::string PressLog(int value) {
    return "AVER_IsRemoteDataReady 1\r\nAVER_SetRemoteFlag 1\r\nAVER_GetRemoteData " + std::to_string(value) +
           "\r\nAVER_SetRemoteFlag " + std::to_string((value >> 6) & 1) + "\r\n";
}

class I686Release : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ReleaseBuild().empty()) << "REMOTE_I686_BUILD is not set: run the test through CTest";
        ASSERT_NE(GetFileAttributesA((ReleaseBuild() + "remote.exe").c_str()), INVALID_FILE_ATTRIBUTES)
            << "no i686 remote.exe in " << ReleaseBuild() << ": build the win32 preset first";
        ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    }

    HWND WaitForVisibleWindow(const RemoteInstance& remote, const char* caption) {
        HWND found = nullptr;
        WaitFor(
            [&] {
                for (HWND window : remote.VisibleWindows())
                    if (WindowText(window) == caption) found = window;
                return found != nullptr;
            },
            FirstTime);
        EXPECT_NE(found, nullptr) << caption;
        EXPECT_TRUE(found && WaitForForeground(found, FirstTime)) << caption << " in front";
        return found;
    }

    UiThread ui;
    User user{ui};
};

}  // namespace

TEST_F(I686Release, BindsTheReceiverTypesLaunchesShowsTheTrayAndSaves) {
    RemoteInstance remote("i686", Receiver::Scripted, ReleaseBuild());
    const std::string tools = remote.Folder() + "tools\\";
    CreateDirectoryA(tools.c_str(), nullptr);
    // A marker left by an earlier run would pass for the launch.
    DeleteFileA((tools + "launch_marker.out").c_str());
    ASSERT_TRUE(CopyFileA((TestFolder() + "launch_marker.exe").c_str(), (tools + "launch_marker.exe").c_str(), FALSE));
    // Button "1" (index 3) types, and its text needs Shift, a token and two
    // characters without a key on the US layout (sent as Unicode characters
    // through SendInput), with F13 and a wait between (the keys' table and
    // the wait's pump in this build). Button "2" (index 4) has no sequence:
    // it launches its program, since the launch-while-profile flag is on.
    const std::string applications =
        Section("[Applications]", "EPAR=1\r\n", 4, tools + "launch_marker.exe");
    const std::string release = Section("[Prog0]", "Progname=Release\r\n", 3, "Hi from i686!_F13__WAIT__ENTER_\xE4\x80");
    // A profile named after the program file of the 64-bit target program.
    const std::string byProgram = Section("[Prog1]", "Progname=TARGET_APP.EXE\r\n", 3, "by program");
    // No LIRC server and no [Keys]: each would give the program a second
    // thread (the lookup's, the keyboard hook's), and under the emulated
    // 32-bit Wine a second thread breaks the first one's state: it came to
    // wait on the other's wake-ups and hung, or died (see the platform
    // notes). The program is one thread here; the LIRC connection and the
    // hook are tested under wine64.
    // An MCE remote's FFBC:47 is "1" too: a device of the tests' HID driver
    // (the test runs through scripts/with-hid).
    const char* hidDevices = std::getenv("TELVO_HID_DEVICES");
    ASSERT_TRUE(hidDevices && std::string(hidDevices) == "1")
        << "the tests' HID driver is not in this prefix: run the test through scripts/with-hid";
    hidtest::NewDevice mce{31, {}, 0x1784, 0x0031};
    ASSERT_TRUE(hidtest::ParseHex(hidtest::MceVendorDescriptor, mce.descriptor));
    ASSERT_EQ(hidtest::AddDevice(mce), "");
    ASSERT_NE(hidtest::WaitForRawInputDevice(mce.vendor, mce.product, 10000), nullptr);
    const std::string hidSection = "[Hid]\r\n3=FFBC:47\r\n\r\n";
    remote.WriteSettings(Common(2) + applications + release + byProgram + hidSection);

    const DWORD started = GetTickCount();
    remote.Start({}, StartTime);
    std::printf("the i686 remote.exe took %lu s to start\n", (GetTickCount() - started) / 1000);
    BOOL emulated = FALSE;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, remote.ProcessId());
    ASSERT_NE(process, nullptr);
    IsWow64Process(process, &emulated);
    CloseHandle(process);
    EXPECT_TRUE(emulated) << "remote.exe runs as a 64-bit process";

    // Interface selection: the ready-flag interface, the flag cleared before
    // the first poll.
    EXPECT_EQ(WindowText(remote.MainWindow()), "Telvo Remote");
    ASSERT_TRUE(remote.WaitForMorePolls(1, FirstTime));
    EXPECT_EQ(remote.ReceiverLog().rfind("AVER_SetRemoteFlag 0\r\nAVER_IsRemoteDataReady 0\r\n", 0), 0u)
        << remote.ReceiverLog();
    EXPECT_TRUE(WaitFor(TrayIconShown, FirstTime)) << "no tray icon";
    EXPECT_TRUE(remote.VisibleWindows().empty()) << "a window shows at start";

    // A press with bit 6 set (0xD8: the code of "1") types the profile's
    // sequence into the window in front.
    {
        TargetWindow target("Release target");
        remote.AppendScript("1 0xD8\r\n");
        EXPECT_TRUE(WaitFor([&] { return target.Text() == "Hi from i686!\r\n\xE4\x80"; }, FirstTime)) << target.Text();
        EXPECT_NE(remote.ReceiverLog().find(PressLog(0xD8)), std::string::npos) << remote.ReceiverLog();

        // A press with bit 6 clear (0x90: "2") launches the program.
        remote.AppendScript("1 0x90\r\n");
        std::string marker;
        EXPECT_TRUE(WaitFor([&] { return !(marker = ReadWholeFile(tools + "launch_marker.out")).empty(); }, FirstTime))
            << "the program was not launched";
        EXPECT_EQ(CrLfLines(marker).at(0) + "\\", tools);
        EXPECT_NE(remote.ReceiverLog().find(PressLog(0x90)), std::string::npos) << remote.ReceiverLog();
        // The calls left the stack as they found it: the poll goes on.
        EXPECT_TRUE(remote.WaitForMorePolls(5, FirstTime));
        EXPECT_EQ(target.Text(), "Hi from i686!\r\n\xE4\x80");

        // FFBC:47 of the HID remote: its press, then its release.
        ASSERT_EQ(hidtest::SendReport(mce.slot, {0x02, 0x47}), "");
        Sleep(50);
        ASSERT_EQ(hidtest::SendReport(mce.slot, {0x02, 0x00}), "");
        const std::string twice = "Hi from i686!\r\n\xE4\x80Hi from i686!\r\n\xE4\x80";
        EXPECT_TRUE(WaitFor([&] { return target.Text() == twice; }, FirstTime))
            << target.Text();
    }
    // A window of the 64-bit target program whose caption names no profile:
    // the profile named after its program file, read from this 32-bit build.
    {
        TargetWindow other("Another caption");
        remote.AppendScript("1 0xD8\r\n");
        EXPECT_TRUE(WaitFor([&] { return other.Text() == "by program"; }, FirstTime)) << other.Text();
    }

    // The tray icon: a left click shows the main window where it belongs.
    const POINT icon = TrayIconPoint();
    user.Click(icon.x, icon.y);
    HWND main = remote.MainWindow();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(main) != FALSE; }, FirstTime)) << "the main window";
    ASSERT_TRUE(WaitForForeground(main, FirstTime)) << "the main window in front";
    EXPECT_EQ(PlaceOf(main), MainWindowFirstPlace);
    HWND list = FindWindowExA(main, nullptr, "ListBox", nullptr);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    Screenshot("i686-main-window");

    // A profile added through the name dialog.
    user.ClickOn(FindWindowExA(main, nullptr, "Button", "Add"));
    HWND nameDialog = WaitForVisibleWindow(remote, "Program name");
    user.Type("Notes");
    user.Press(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(nameDialog); }, FirstTime));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);

    // A save that fails: the error thrown in the close is shown in the error
    // box, and the program goes on.
    const std::string before = remote.Settings();
    HANDLE held = CreateFileA(remote.SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const POINT close = CloseButtonPoint(main);
    user.Click(close.x, close.y);
    EXPECT_TRUE(WaitFor([&] { return !remote.VisibleWindows("#32770").empty(); }, FirstTime)) << "no error box";
    Screenshot("i686-failed-save");
    const ErrorBox box = ReadAndCloseErrorBox(user, remote.ProcessId());
    EXPECT_EQ(box.caption, "Telvo Remote");
    EXPECT_EQ(box.text.rfind("Cannot save " + remote.SettingsPath() + ": ", 0), 0u) << box.text;
    EXPECT_TRUE(remote.WaitForMorePolls(3, FirstTime));
    ASSERT_TRUE(remote.Running()) << "the failed save ended the program";
    CloseHandle(held);
    EXPECT_EQ(remote.Settings(), before);

    // "Unload" from the tray icon's menu saves and ends the program.
    user.RightClick(icon.x, icon.y);
    std::vector<HWND> menus;
    ASSERT_TRUE(WaitFor([&] { return !(menus = remote.VisibleWindows("#32768")).empty(); }, FirstTime))
        << "the tray menu";
    ASSERT_TRUE(RoundTrip(menus.front(), FirstTime));
    const POINT unload = MenuItemPoint(menus.front(), TrayMenuItem::Unload);
    user.Click(unload.x, unload.y);
    ASSERT_TRUE(remote.WaitForExit(FirstTime)) << "Unload did not end the program";
    EXPECT_TRUE(WaitFor([] { return !TrayIconShown(); }, 10000)) << "the icon stayed in the tray";
    EXPECT_EQ(remote.Settings(),
              Common(3) + applications + release + byProgram + Section("[Prog2]", "Progname=Notes\r\n", -1, "") +
                  hidSection);
    hidtest::RemoveDevice(mce.slot);
}
