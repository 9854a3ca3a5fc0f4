// The real remote.exe's Receiver window, driven from outside against the LIRC
// server of the tests: opened from the tray menu (once), an address typed and
// OK connects, a key learned for "Volume +" (its hold typing nothing) saved
// by Unload and in force after a restart; forget, a key learned again moving
// to another button, and Cancel changing nothing.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/LircTestServer.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

// One profile for the target window: "Mute" types m, "Volume +" v,
// "Channel +" c.
const std::string Profile = "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=Lirc target\r\n23=m\r\n27=v\r\n29=c\r\n";

// A key of the tests' remote: count 00 is a press, the next counts its hold.
std::string Line(const char* key, int count = 0) {
    return std::string("0000000000000017 0") + std::to_string(count) + " " + key + " testremote\n";
}

class ReceiverEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
        ASSERT_TRUE(server.Listening());
    }
    void TearDown() override {
        server.Stop();
        WSACleanup();
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }

    static HWND ButtonOf(HWND window, const char* caption) { return FindWindowExA(window, nullptr, "Button", caption); }
    static bool Learning(HWND window) { return IsWindowEnabled(ButtonOf(window, "Cancel learning")) != FALSE; }

    // Selects a button's row from the keyboard, from the top.
    void SelectRow(HWND window, int row) {
        user.ClickOn(FindWindowExA(window, nullptr, "TelvoStringGrid", nullptr));
        user.Press(VK_HOME, false, true);
        for (int step = 0; step < row; ++step) user.Press(VK_DOWN);
        ASSERT_TRUE(RoundTrip(window));
    }

    // Learn, once it is offered (the server connected): learning started.
    void ClickLearn(HWND window) {
        HWND learn = ButtonOf(window, "&Learn");
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(learn) != FALSE; }, 5000)) << "Learn is not offered";
        user.ClickOn(learn);
        ASSERT_TRUE(WaitFor([&] { return Learning(window); }, 5000)) << "learning did not start";
    }

    // Learn for a button's row, then the key from the server: learned once
    // "Cancel learning" is off again.
    void Learn(HWND window, int row, const char* key) {
        SelectRow(window, row);
        ClickLearn(window);
        server.Send(Line(key));
        ASSERT_TRUE(WaitFor([&] { return !Learning(window); }, 5000)) << "the key was not learned";
    }

    void Close(HWND window, const char* button) {
        user.ClickOn(ButtonOf(window, button));
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, 5000)) << button << " did not close it";
    }

    // The target window in front, then a press of key, which types what
    // comes after typed; false when it does not.
    bool PressTypes(const TargetWindow& target, const char* key, const std::string& typed) {
        user.ClickOn(target.Handle());
        if (!WaitForForeground(target.Handle())) return false;
        // After the hold of a learned key, a pause makes it a new press.
        Sleep(600);
        server.Send(Line(key));
        return WaitFor([&] { return target.Text() == typed; }, 5000);
    }

    LircTestServer server;
    UiThread ui;
    User user{ui};
};

TEST_F(ReceiverEndToEnd, AKeyLearnedForVolumeUpIsSavedByUnloadAndInForceAfterARestart) {
    RemoteInstance remote("receiver-learn", Receiver::None);
    remote.WriteSettings(Profile);
    remote.Start();

    // The menu's item twice: one window.
    HWND window = OpenReceiverWindow(user, remote);
    ASSERT_EQ(OpenReceiverWindow(user, remote), window);
    int windows = 0;
    for (HWND shown : remote.VisibleWindows())
        windows += WindowText(shown) == "Receiver";
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(LineOf(window, "LIRC server: "), "LIRC server: none");

    // The address typed and OK: connected at once.
    user.ClickOn(FindWindowExA(window, nullptr, "Edit", nullptr));
    user.Type(Address());
    Close(window, "OK");
    ASSERT_TRUE(server.WaitForAccepted(1, 20000)) << "remote.exe did not connect";

    // Learn on "Volume +"; the target in front, KEY_MUTE and its hold of
    // ten lines: learned, and nothing typed, though KEY_MUTE is the
    // standard name of "Mute". The next key, Channel +, types as ever.
    window = OpenReceiverWindow(user, remote);
    EXPECT_EQ(LineOf(window, "LIRC server: "), "LIRC server: connected");
    SelectRow(window, 27);
    ClickLearn(window);
    TargetWindow target("Lirc target");
    for (int count = 0; count < 10; ++count) {
        server.Send(Line("KEY_MUTE", count));
        Sleep(110);
    }
    server.Send(Line("KEY_CHANNELUP"));
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "c"; }, 5000)) << target.Text();
    EXPECT_FALSE(Learning(window));
    EXPECT_EQ(LineOf(window, "Learned "), "Learned KEY_MUTE of testremote for \"Volume +\". OK keeps it.");
    Screenshot("e2e-receiver-learned", {window});
    Close(window, "OK");
    EXPECT_TRUE(PressTypes(target, "KEY_MUTE", "cv")) << target.Text();

    // Unload saves it.
    ChooseFromTrayMenu(user, remote, TrayMenuItem::Unload);
    ASSERT_TRUE(remote.WaitForExit(10000)) << "Unload did not end the program";
    const std::string saved = remote.Settings();
    const std::string lirc = "[Lirc]\r\nServer=" + Address() + "\r\n27=KEY_MUTE testremote\r\n\r\n";
    ASSERT_GE(saved.size(), lirc.size());
    EXPECT_EQ(saved.substr(saved.size() - lirc.size()), lirc) << saved;

    // Started again: connected, and the key types "Volume +".
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 10000)) << "the icon stayed in the tray";
    RemoteInstance again("receiver-learn-again", Receiver::None);
    again.WriteSettings(saved);
    again.Start();
    ASSERT_TRUE(server.WaitForAccepted(2, 20000)) << "remote.exe did not connect again";
    EXPECT_TRUE(PressTypes(target, "KEY_MUTE", "cvv")) << target.Text();
    PostMessageA(again.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(again.WaitForExit(10000));
}

TEST_F(ReceiverEndToEnd, ForgetAndAKeyLearnedAgainCountWithOkAndNothingWithCancel) {
    RemoteInstance remote("receiver-forget", Receiver::None);
    remote.WriteSettings(Profile + "[Lirc]\r\nServer=" + Address() + "\r\n27=KEY_MUTE testremote\r\n");
    remote.Start();
    ASSERT_TRUE(server.WaitForAccepted(1, 20000)) << "remote.exe did not connect";
    TargetWindow target("Lirc target");

    // Forget, a key learned for "Channel +", then Cancel: as before.
    HWND window = OpenReceiverWindow(user, remote);
    SelectRow(window, 27);
    user.ClickOn(ButtonOf(window, "&Forget"));
    Learn(window, 29, "KEY_MUTE");
    Close(window, "Cancel");
    EXPECT_TRUE(PressTypes(target, "KEY_MUTE", "v")) << target.Text();

    // Learned again for "Channel +", with OK: it moves there.
    window = OpenReceiverWindow(user, remote);
    Learn(window, 29, "KEY_MUTE");
    Close(window, "OK");
    EXPECT_TRUE(PressTypes(target, "KEY_MUTE", "vc")) << target.Text();

    // Forgotten, with OK: its standard name, "Mute", again.
    window = OpenReceiverWindow(user, remote);
    SelectRow(window, 29);
    user.ClickOn(ButtonOf(window, "&Forget"));
    Close(window, "OK");
    EXPECT_TRUE(PressTypes(target, "KEY_MUTE", "vcm")) << target.Text();

    PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(remote.WaitForExit(10000));
    const std::string saved = remote.Settings();
    const std::string lirc = "[Lirc]\r\nServer=" + Address() + "\r\n\r\n";
    ASSERT_GE(saved.size(), lirc.size());
    EXPECT_EQ(saved.substr(saved.size() - lirc.size()), lirc) << saved;
}

}  // namespace
