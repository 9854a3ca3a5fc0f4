// The real remote.exe typing the keys beyond characters into a window that
// logs what it receives: the volume, media and browser keys with their
// WM_APPCOMMAND, the Windows key held around a letter, F13, F24, Apps, the
// pauses of _WAIT_ by the messages' times, and a sequence whose typing ends
// early when the main window is closed.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "RemoteDriver.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

// The "1" button of the remote in the ready-flag interface: code 0x98,
// button index 3.
const char* const ButtonOne = "1 0x98\r\n";

std::string OneProfile(const std::string& name, const std::string& keys) {
    return "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=" + name + "\r\n3=" + keys + "\r\n";
}

class TypingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    }
};

}  // namespace

// Each key as the keyboard's own: virtual key, scan code, extended bit. The
// window gets one WM_APPCOMMAND before each volume, media and browser key,
// Win+E only as keys, and at least 100 ms between the keys around each
// _WAIT_.
TEST_F(TypingEndToEnd, AddedKeysArriveAsTheKeyboardsOwnAndWaitsPauseTheTyping) {
    RemoteInstance remote("typing-added-keys");
    // "x" first: the first key sent to a window that has just appeared can
    // lose its press under Wine.
    remote.WriteSettings(OneProfile("Key log", "x_VOLUP__VOLDN__MUTE__PLAY__STOP__NEXTTRACK__PREVTRACK__WEBBACK__WEBFWD_"
                                               "_WEBREFRESH__WINDN_e_WINUP__F13__F24__APPS_a_WAIT_b_WAIT__WAIT_c"));
    remote.Start();
    KeyLogWindow log("Key log window", remote.Folder());
    remote.AppendScript(ButtonOne);
    ASSERT_TRUE(WaitFor([&] { return log.Received("up 67 46 0"); }, 20000)) << "the typing did not end";

    std::vector<std::string> lines = log.Lines();
    std::vector<std::string> messages;
    bool afterX = false;
    for (const std::string& line : lines) {
        if (afterX) messages.push_back(KeyLogWindow::Message(line));
        if (KeyLogWindow::Message(line) == "up 88 45 0") afterX = true;
    }
    const std::vector<std::string> expected{
        "app 10", "down 175 48 1", "up 175 48 1",    // volume up
        "app 9",  "down 174 46 1", "up 174 46 1",    // volume down
        "app 8",  "down 173 32 1", "up 173 32 1",    // mute
        "app 14", "down 179 34 1", "up 179 34 1",    // play/pause
        "app 13", "down 178 36 1", "up 178 36 1",    // stop
        "app 11", "down 176 25 1", "up 176 25 1",    // next track
        "app 12", "down 177 16 1", "up 177 16 1",    // previous track
        "app 1",  "down 166 106 1", "up 166 106 1",  // browser back
        "app 2",  "down 167 105 1", "up 167 105 1",  // browser forward
        "app 3",  "down 168 103 1", "up 168 103 1",  // browser refresh
        "down 91 91 1", "down 69 18 0", "up 69 18 0", "up 91 91 1",  // Win+E
        "down 124 100 0", "up 124 100 0",            // F13
        "down 135 118 0", "up 135 118 0",            // F24
        "down 93 93 1", "up 93 93 1",                // Apps
        "down 65 30 0", "up 65 30 0", "down 66 48 0", "up 66 48 0", "down 67 46 0", "up 67 46 0",
    };
    EXPECT_EQ(messages, expected);

    // The waits, by the times of the key messages around them.
    const auto timeOf = [&](const std::string& message) {
        for (const std::string& line : lines)
            if (KeyLogWindow::Message(line) == message) return KeyLogWindow::Time(line);
        return 0ul;
    };
    EXPECT_GE(timeOf("down 66 48 0") - timeOf("up 65 30 0"), 100ul);
    EXPECT_GE(timeOf("down 67 46 0") - timeOf("up 66 48 0"), 200ul);
}

// The main window closed while a sequence holds Ctrl and Windows and waits:
// the program saves and ends at once, letting go of both keys, and types
// nothing more.
TEST_F(TypingEndToEnd, ClosingTheMainWindowEndsTheTypingWithItsModifiersReleased) {
    RemoteInstance remote("typing-ended");
    std::string keys = "_CTRLDN__WINDN_";
    for (int wait = 0; wait < 100; ++wait) keys += "_WAIT_";  // 10 s
    keys += "x_WINUP__CTRLUP_";
    remote.WriteSettings(OneProfile("Ended", keys));
    remote.Start();
    KeyLogWindow log("Ended typing", remote.Folder());
    remote.AppendScript(ButtonOne);
    ASSERT_TRUE(WaitFor([&] { return log.Received("down 91 91 1"); }, 10000)) << "the typing did not start";

    PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(remote.WaitForExit(5000)) << "the program went on typing";
    EXPECT_NE(remote.Settings().find("3=" + keys), std::string::npos) << "not saved";
    ASSERT_TRUE(WaitFor([&] { return log.Received("up 17 29 0"); }, 5000)) << "Ctrl stayed down";
    std::vector<std::string> messages;
    for (const std::string& line : log.Lines()) messages.push_back(KeyLogWindow::Message(line));
    // An unassigned key (0xE8) before the Windows key goes up, so that its
    // release opens no Start menu.
    EXPECT_EQ(messages, (std::vector<std::string>{"down 17 29 0", "down 91 91 1", "down 232 0 0", "up 232 0 0",
                                                  "up 91 91 1", "up 17 29 0"}));
}

// A profile named after the program file of the window in front, written in
// another letter case, whose caption does not contain the name: a press
// types its sequence, not the sequence of a profile before it whose name the
// caption lacks too.
TEST_F(TypingEndToEnd, AProfileNamedAfterTheProgramFileTypesInItsWindowWhateverItsCaption) {
    RemoteInstance remote("typing-by-program");
    remote.WriteSettings("[Common]\r\nPrograms=2\r\n"
                         "[Prog0]\r\nProgname=Elsewhere\r\n3=y\r\n"
                         "[Prog1]\r\nProgname=KEY_LOG_APP.EXE\r\n3=xab\r\n");
    remote.Start();
    KeyLogWindow log("A film - 1h 32min", remote.Folder());
    remote.AppendScript(ButtonOne);
    ASSERT_TRUE(WaitFor([&] { return log.Received("up 66 48 0"); }, 20000)) << "nothing typed by program";
    std::vector<std::string> messages;
    for (const std::string& line : log.Lines()) messages.push_back(KeyLogWindow::Message(line));
    EXPECT_NE(std::find(messages.begin(), messages.end(), "down 65 30 0"), messages.end());
    EXPECT_EQ(std::find(messages.begin(), messages.end(), "down 89 21 0"), messages.end()) << "typed Elsewhere's y";
}
