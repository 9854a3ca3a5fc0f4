// The real remote.exe with keys of the X server's keyboard (xdotool) bound to
// buttons in [Keys], key_log_app in front: a bound key types its button's
// sequence and the window never sees the key; a key that is not bound, a
// bound key whose button does nothing there, and a bound character with Ctrl
// reach the window; a sequence that types its own bound key types it once; a
// hold counts as the card's does. Without [Keys] every key reaches the window;
// a key learned in the Receiver window (never one typed into another window)
// is in force at once, saved, and in force after a restart.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

// The caption of key_log_app's window; the profile "Key log" follows it.
const char* const KeyLogCaption = "Key log window";

// A logged key message by its kind and virtual key, "down 124" (the X
// server's keys bring scan codes of their own); "app 14" as logged.
std::string KindAndKey(const std::string& line) {
    const std::string message = KeyLogWindow::Message(line);
    if (message.rfind("app ", 0) == 0) return message;
    const size_t second = message.find(' ', message.find(' ') + 1);
    return message.substr(0, second);
}

// What the window gets for keys that remote.exe types: "x", "y", "v".
const std::vector<std::string> TypedX{"down 88", "up 88"};
const std::vector<std::string> TypedY{"down 89", "up 89"};
const std::vector<std::string> TypedV{"down 86", "up 86"};

std::vector<std::string> Times(const std::vector<std::string>& messages, int count) {
    std::vector<std::string> repeated;
    for (int time = 0; time < count; ++time) repeated.insert(repeated.end(), messages.begin(), messages.end());
    return repeated;
}

// A key event injected from this process, as remote software injects its
// keys: another program's keys pass through remote.exe's hook as a
// keyboard's do.
void Inject(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// A hold of a key: its press, then after each pause (ms) a repeat (a key
// down with no release between), then its release. The X server drops a
// second key down of a key that is down (only its own autorepeat repeats),
// so these key downs are injected.
void Hold(WORD key, std::initializer_list<DWORD> pauses) {
    Inject(key, false);
    for (const DWORD pause : pauses) {
        Sleep(pause);
        Inject(key, false);
    }
    Inject(key, true);
}

class KeysEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 10000)) << "an icon is already in the tray";
    }

    // The window's first key can lose its press under Wine: an unbound key
    // first, once its release has come.
    static void WarmUp(const KeyLogWindow& log) {
        User::XServerKeys("key F16");
        ASSERT_TRUE(WaitFor([&] { return HasKey(log, "up 127"); }, 10000))
            << "the first key did not arrive";
    }

    // A click on a window's caption, where no other window covers it,
    // brings it to the front. (Made the foreground window by
    // SetForegroundWindow from this process, a window got no key of the X
    // server's keyboard.)
    static bool ClickCaption(const User& user, HWND window) {
        RECT frame{};
        GetWindowRect(window, &frame);
        POINT client{0, 0};
        ClientToScreen(window, &client);
        POINT point{frame.right - 60, (frame.top + client.y) / 2};
        while (point.x > frame.left + 20 && GetAncestor(WindowFromPoint(point), GA_ROOT) != window) point.x -= 10;
        user.Click(point.x, point.y);
        return WaitForForeground(window);
    }

    // The key log window in front and getting the X server's keys: a click
    // on its caption, then F16 (bound to nothing) until it arrives. Under
    // Wine's virtual desktop a window clicked to the front right after a
    // window of another process was shown or hidden sometimes got no key of
    // the X keyboard until another window's caption was clicked in between.
    static bool FrontForKeys(const User& user, const KeyLogWindow& log, HWND other) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!ClickCaption(user, log.Handle())) continue;
            const size_t before = log.Lines().size();
            User::XServerKeys("key F16");
            if (WaitFor([&] { return log.Lines().size() >= before + 2; }, 2000)) return true;
            if (other && IsWindowVisible(other)) ClickCaption(user, other);
            else ClickCaption(user, FindWindowA("Shell_TrayWnd", nullptr));
        }
        return false;
    }

    static bool HasKey(const KeyLogWindow& log, const std::string& kindAndKey) {
        for (const std::string& line : log.Lines())
            if (KindAndKey(line) == kindAndKey) return true;
        return false;
    }

    // The messages that the window gets from keys pressed by press: once as
    // many as expected have come, and a pause for any that should not come.
    // Keys that leak through arrive no later than what the program types
    // for them.
    static std::vector<std::string> Bring(const KeyLogWindow& log, const std::function<void()>& press, size_t expected) {
        const size_t before = log.Lines().size();
        press();
        WaitFor([&] { return log.Lines().size() >= before + expected; }, 8000);
        Sleep(500);
        const std::vector<std::string> lines = log.Lines();
        std::vector<std::string> brought;
        for (size_t at = before; at < lines.size(); ++at) brought.push_back(KindAndKey(lines[at]));
        return brought;
    }

    // Keys pressed on the X server's keyboard: xdotool's arguments.
    static void ExpectBrings(const KeyLogWindow& log, const std::string& keys, const std::vector<std::string>& expected,
                             const char* why) {
        EXPECT_EQ(Bring(log, [&] { User::XServerKeys(keys); }, expected.size()), expected) << keys << ": " << why;
    }
};

}  // namespace

// One program, several bound keys. [Keys] binds F13 to "1" (types x), F15
// to "2" (types F15), the F key to "Fullscreen" (types y), F12 to "Volume +"
// (types v) and Play to "Freeze", which the profile gives nothing.
// RepeatCount 4: a hold presses again once 250 ms passed since its last
// press, after three repeats.
TEST_F(KeysEndToEnd, BoundKeysTypeTheirButtonsSequencesAndEveryOtherKeyPasses) {
    RemoteInstance remote("keys-bound", Receiver::None);
    remote.WriteSettings(
        "[Common]\r\nPrograms=1\r\nDisableRepeat=0\r\nRepeatCount=4\r\n"
        "[Prog0]\r\nProgname=Key log\r\n3=x\r\n4=_F15_\r\n15=y\r\n27=v\r\n"
        "[Keys]\r\n3=_F13_\r\n4=_F15_\r\n15=f\r\n21=_PLAY_\r\n27=_F12_\r\n");
    remote.Start();
    KeyLogWindow log(KeyLogCaption, remote.Folder());
    WarmUp(log);

    const struct {
        const char* keys;
        std::vector<std::string> expected;
        const char* why;
    } cases[] = {
        {"key F13", TypedX, "a bound key types its sequence; neither its press nor its release arrives"},
        {"key F16", {"down 127", "up 127"}, "a key that is not bound arrives"},
        {"key XF86AudioPlay", {"app 14", "down 179", "up 179"},
         "a bound key whose button does nothing in this window arrives"},
        {"key F15", {"down 126", "up 126"}, "a sequence that types its own bound key types it once"},
        {"key f", TypedY, "a bound character's key types its sequence"},
        {"key ctrl+f", {"down 17", "down 70", "up 17", "up 70"}, "with Ctrl down a bound character's key arrives"},
    };
    for (const auto& step : cases) ExpectBrings(log, step.keys, step.expected, step.why);

    // A hold of F13, repeats at 300, 600, 900, 1000, 1050 and 1400 ms: the
    // press types; the three repeats after it type nothing, however late;
    // the repeat at 1000 ms types (1000 ms since the last press), the one at
    // 1050 ms not (50 ms), the one at 1400 ms again (400 ms). Three x, and no
    // F13.
    EXPECT_EQ(Bring(log, [] { Hold(VK_F13, {300, 300, 300, 100, 50, 350}); }, 6), Times(TypedX, 3))
        << "a hold presses as the card's does at RepeatCount 4";
    // A hold of F12 on the X server's keyboard for 1.15 s: its autorepeat
    // (after 660 ms, 25 a second) repeats it; none of it arrives, and the
    // repeats press "Volume +" again (at 780 and 1060 ms by the card's rule).
    ExpectBrings(log, "keydown F12 sleep 1.15 keyup F12", Times(TypedV, 3),
                 "a hold of the X server's keyboard presses as the card's does");

    // After the hold an unbound key still arrives, and F13 is a press again.
    ExpectBrings(log, "key F16", {"down 127", "up 127"}, "a key after the hold arrives");
    ExpectBrings(log, "key F13", TypedX, "after the hold, the bound key types again");
}

// Without [Keys] every key reaches the window, a hold's repeats too. Then F14
// learned for "1" in the Receiver window: OK puts it in force, the end of the
// program saves it in [Keys], and after a restart it types "1"'s sequence.
TEST_F(KeysEndToEnd, WithoutKeysEveryKeyPassesAndAKeyLearnedIsSavedAndInForceAfterARestart) {
    UiThread ui;
    User user(ui);
    const std::string profile = "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=Key log\r\n3=x\r\n";
    std::string saved;
    {
        RemoteInstance remote("keys-learn", Receiver::None);
        remote.WriteSettings(profile);
        remote.Start();
        ASSERT_TRUE(WaitFor(TrayIconShown, 10000)) << "no tray icon";
        KeyLogWindow log(KeyLogCaption, remote.Folder());
        WarmUp(log);
        ExpectBrings(log, "key F13 F14 f ctrl+f", {"down 124", "up 124", "down 125", "up 125", "down 70", "up 70",
                                                  "down 17", "down 70", "up 17", "up 70"},
                     "no key is bound");
        ExpectBrings(log, "key XF86AudioPlay", {"app 14", "down 179", "up 179"}, "no key is bound");
        EXPECT_EQ(Bring(log, [] { Hold(VK_F13, {100, 100}); }, 4),
                  (std::vector<std::string>{"down 124", "down 124", "down 124", "up 124"}))
            << "no key is bound: a hold's repeats arrive";

        // Learn for "1" (row 3). F14 typed into another window is not
        // learned: it arrives there. Then F14 with the Receiver window in
        // front.
        HWND window = OpenReceiverWindow(user, remote);
        user.ClickOn(FindWindowExA(window, nullptr, "TelvoStringGrid", nullptr));
        user.Press(VK_HOME, false, true);
        for (int step = 0; step < 3; ++step) user.Press(VK_DOWN);
        ASSERT_TRUE(RoundTrip(window));
        HWND learn = FindWindowExA(window, nullptr, "Button", "&Learn");
        HWND cancelLearning = FindWindowExA(window, nullptr, "Button", "Cancel learning");
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(learn) != FALSE; }, 5000)) << "Learn is not offered";
        user.ClickOn(learn);
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(cancelLearning) != FALSE; }, 5000))
            << "learning did not start";
        ASSERT_TRUE(FrontForKeys(user, log, window)) << "the key log window did not come to the front";
        ExpectBrings(log, "key F14", {"down 125", "up 125"}, "learning takes no key typed into another window");
        EXPECT_TRUE(IsWindowEnabled(cancelLearning)) << "learning ended with a key of another window";
        ASSERT_TRUE(ClickCaption(user, window)) << "the Receiver window did not come to the front";
        const size_t logged = log.Lines().size();
        User::XServerKeys("key F14");
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(cancelLearning) == FALSE; }, 5000))
            << "the key was not learned";
        Screenshot("e2e-keys-learned", {window});
        user.ClickOn(FindWindowExA(window, nullptr, "Button", "OK"));
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, 5000)) << "OK did not close it";
        EXPECT_EQ(log.Lines().size(), logged) << "a key of the learning reached the key log window";

        // In force at once.
        ASSERT_TRUE(FrontForKeys(user, log, nullptr)) << "the key log window did not come to the front";
        ExpectBrings(log, "key F14", TypedX, "the learned key, after OK");

        // The end of the program saves it in [Keys].
        PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(remote.WaitForExit(10000)) << "the program did not end";
        saved = remote.Settings();
        const std::vector<std::string> lines = CrLfLines(saved);
        const auto keys = std::find(lines.begin(), lines.end(), "[Keys]");
        ASSERT_NE(keys, lines.end()) << saved;
        ASSERT_LT(keys + 1, lines.end()) << saved;
        EXPECT_EQ(keys[1], "3=_F14_") << saved;
        EXPECT_TRUE(keys + 2 == lines.end() || keys[2].empty()) << saved;
        EXPECT_LT(std::find(lines.begin(), lines.end(), "[Prog0]"), keys) << saved;
    }

    // Started again with what it saved: F14 types "1"'s sequence.
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 10000)) << "the icon stayed in the tray";
    RemoteInstance again("keys-learn-again", Receiver::None);
    again.WriteSettings(saved);
    again.Start();
    KeyLogWindow log(KeyLogCaption, again.Folder());
    WarmUp(log);
    ExpectBrings(log, "key F14", TypedX, "the learned key, after a restart");
    PostMessageA(again.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(again.WaitForExit(10000));
}
