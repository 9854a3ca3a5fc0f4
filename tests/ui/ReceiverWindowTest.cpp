// The Receiver window in the test process, with fake ports, driven by real
// input: opened from the tray menu's item once, a key learned (its hold
// pressing nothing) and put in force by OK, forget, any remote and a key
// learned again, all undone by Cancel, Escape and the Close button, Escape
// ending a learning first, and an address typed: refused when it is none,
// connected to at once when it is one (keys are learned only from the server
// in use), its state line kept current; Learn offered only while the server
// is connected, a learning ended with the connection and with the window;
// names from the server shown as they are.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "UserDriver.h"
#include "app/TelvoRemote.h"
#include "config/Settings.h"
#include "support/Tray.h"
#include "support/Waits.h"
#include "ui/ReceiverWindow.h"
#include "ui/Unit1.h"

using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::engine;
using namespace telvo::widgets;
using namespace telvo::ui;
using namespace telvo::app;

namespace {

const std::string Folder = ProgramRig::Folder;

// A profile "Player": "Mute" types m, "Volume +" v, "Channel +" c.
const std::string PlayerProfile = "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=Player\r\n23=m\r\n27=v\r\n29=c\r\n";

struct Program : ProgramRig {
    explicit Program(const std::string& settings, bool receiverLoads = true) : ProgramRig(settings.c_str(), receiverLoads) {
        desktop.Caption = "Player";
    }
    TReceiverForm& Receiver() { return program->ReceiverForm(); }
    // Started, its server connected.
    TForm1& StartConnected() {
        TForm1& form = Start();
        lirc.Events->LircConnected();
        return form;
    }
    // Lines from the server, 110 ms after the ones before.
    void Lines(const User& user, const std::string& lines) {
        user.Ui().Call([&] {
            lirc.Now += 110;
            lirc.Events->LircReceived(lines);
        });
    }
    std::string Typed(const User& user) {
        return user.Ui().Get<std::string>([&] { return keyboard.PressedLettersAndDigits(); });
    }
};

// The window in front once the tray menu's "Receiver..." was chosen: from
// the menu that the right button opens on the icon, or by its handler.
HWND OpenFromTheMenu(const User& user, TForm1& form, TReceiverForm* window = nullptr, bool byTheIcon = false) {
    if (byTheIcon) {
        const POINT icon = TrayIconPoint();
        user.RightClick(icon.x, icon.y);
        HWND menu = nullptr;
        user.WaitUntil([&] { return (menu = User::FindVisibleWindow("#32768", nullptr)) != nullptr; }, "the menu");
        if (!RoundTrip(menu)) throw ScriptFailure("the menu's thread");
        const POINT item = MenuItemPoint(menu, TrayMenuItem::Receiver);
        user.Click(item.x, item.y);
    } else {
        user.Ui().Call([&] { form.Receiver1Click(); });
    }
    HWND shown = nullptr;
    user.WaitUntil([&] { return (shown = User::FindVisibleWindow(nullptr, "Receiver")) != nullptr; }, "the window");
    if (window && shown != window->Handle()) throw ScriptFailure("another Receiver window");
    if (!WaitForForeground(shown)) throw ScriptFailure("the Receiver window is not in front");
    return shown;
}

// Selects a button's row from the keyboard, as from the top.
void SelectRow(const User& user, TReceiverForm& window, int row) {
    user.ClickOn(window.keylist.Handle());
    user.Press(VK_HOME, false, true);
    for (int step = 0; step < row; ++step) user.Press(VK_DOWN);
    user.WaitUntil([&] { return user.Ui().Get<int>([&] { return window.keylist.Row(); }) == row; }, "the row");
}

std::string CellOf(const User& user, TReceiverForm& window, int row) {
    return user.Ui().Get<std::string>([&] { return window.keylist.Cell(1, row); });
}

void WaitForCell(const User& user, TReceiverForm& window, int row, const std::string& text) {
    user.WaitUntil([&] { return CellOf(user, window, row) == text; }, "row " + std::to_string(row) + ": " + text);
}

// Learn for a button's row: its cell asks for the key.
void StartLearning(const User& user, TReceiverForm& window, int row) {
    SelectRow(user, window, row);
    user.ClickOn(window.LearnButton.Handle());
    WaitForCell(user, window, row, "(press a key on the remote)");
}

void WaitForLine(const User& user, const Label& label, const std::string& text, int milliseconds = 5000) {
    user.WaitUntil([&] { return WindowText(label.Handle()) == text; }, text, milliseconds);
}

void WaitHidden(const User& user, const Form& form) {
    user.WaitUntil([&] { return !IsWindowVisible(form.Handle()); }, "the window to close");
}

std::string LircSection(const std::string& text) {
    const std::size_t at = text.find("[Lirc]");
    return at == std::string::npos ? std::string() : text.substr(at);
}

// Whether a label shows its text as it is: no & taken for an access key, and
// as wide as the text drawn so (not cut, not wrapped).
bool ShowsAsItIs(const Label& label) {
    if (!(GetWindowLongA(label.Handle(), GWL_STYLE) & SS_NOPREFIX)) return false;
    const std::string text = WindowText(label.Handle());
    HDC dc = GetDC(label.Handle());
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label.Handle(), WM_GETFONT, 0, 0)));
    RECT extent{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label.Handle(), dc);
    return label.Width() == extent.right;
}

// Whether a label lies inside its window's client area, its margin kept.
bool InsideTheWindow(const Label& label, const Form& form) {
    RECT place{};
    GetWindowRect(label.Handle(), &place);
    MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&place), 2);
    return place.right <= form.ClientWidth() - form.Scaled(8);
}

// Counts the shown windows captioned "Receiver" (the counter behind lParam).
BOOL CALLBACK CountShownReceiverWindow(HWND window, LPARAM count) {
    if (IsWindowVisible(window) && WindowText(window) == "Receiver") ++*reinterpret_cast<int*>(count);
    return TRUE;
}

}  // namespace

TEST(ReceiverWindow, TheTrayMenusItemOpensOneWindowAndBringsItToTheFront) {
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    Program rig(PlayerProfile);
    TForm1& form = rig.Start();
    // "Activity...", "Receiver...", "Unload".
    HMENU menu = form.PopupMenu1.Handle();
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    const struct {
        const char* text;
        UINT id;
    } items[] = {{"Activity...", TForm1::Activity1}, {"Receiver...", TForm1::Receiver1}, {"Unload", TForm1::Exit1}};
    for (int i = 0; i < 3; ++i) {
        char item[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION);
        EXPECT_STREQ(item, items[i].text);
        EXPECT_EQ(GetMenuItemID(menu, i), items[i].id);
    }
    EXPECT_EQ(rig.program->ReceiverFormIfMade(), nullptr);

    int windows = 0;
    RunWhileShown([&](User& user) {
        HWND first = OpenFromTheMenu(user, form, nullptr, true);
        // The main window in front, then the item again: the same window
        // comes back to the front.
        user.Ui().Call([&] { form.ShowMainWindow(); });
        if (!WaitForForeground(form.Handle())) throw ScriptFailure("the main window is not in front");
        HWND second = OpenFromTheMenu(user, form, nullptr, true);
        EXPECT_EQ(first, second);
        user.Ui().Call([&] {
            EnumThreadWindows(GetCurrentThreadId(), CountShownReceiverWindow, reinterpret_cast<LPARAM>(&windows));
        });
        PostMessageA(second, WM_CLOSE, 0, 0);
        WaitHidden(user, rig.Receiver());
    });
    EXPECT_EQ(windows, 1);
    ASSERT_NE(rig.program->ReceiverFormIfMade(), nullptr);
    EXPECT_EQ(GetWindow(rig.Receiver().Handle(), GW_OWNER), form.Handle());
}

// Learn on "Volume +", a key from the server: bound in the window, its
// whole hold types nothing, in force only with OK (Enter), then typing.
TEST(ReceiverWindow, ALearnedKeyIsInForceWithOkAndItsHoldTypesNothing) {
    Program rig(PlayerProfile + "[Lirc]\r\nServer=localhost:9000\r\n");
    TForm1& form = rig.StartConnected();
    TReceiverForm& window = rig.Receiver();
    RunWhileShown([&](User& user) {
        OpenFromTheMenu(user, form, &window);
        StartLearning(user, window, 27);
        WaitForLine(user, window.LearningLabel, "Press the key for \"Volume +\" on the remote. Escape cancels.");

        // KEY_MUTE would type "m" ("Mute", its standard name): its hold of
        // ten lines, past the swallowed ones, types nothing.
        for (int line = 0; line < 10; ++line)
            rig.Lines(user, "0000000000000017 0" + std::to_string(line) + " KEY_MUTE testremote\n");
        WaitForCell(user, window, 27, "KEY_MUTE of testremote");
        WaitForLine(user, window.LearningLabel, "Learned KEY_MUTE of testremote for \"Volume +\". OK keeps it.");
        WaitForLine(user, window.SignalLabel, "Last signal: KEY_MUTE of testremote, drives \"Volume +\"");
        EXPECT_EQ(rig.Typed(user), "");
        EXPECT_EQ(CellOf(user, window, 23), "KEY_MUTE (standard)");
        EXPECT_FALSE(user.Ui().Get<bool>([&] { return rig.Engine().Lirc().Bindings()[27].has_value(); }));
        Screenshot("TReceiverForm-learned", {window.Handle()});

        // Enter in the address: OK.
        user.ClickOn(window.ServerEdit.Handle());
        user.Press(VK_RETURN);
        WaitHidden(user, window);
        // Pressed again: "Volume +".
        user.Ui().Call([&] { rig.lirc.Now += 1000; });
        rig.Lines(user, "0000000000000017 00 KEY_MUTE testremote\n");
        EXPECT_EQ(rig.Typed(user), "v");
    });
    EXPECT_EQ(rig.Engine().Lirc().Bindings()[27], (LircBinding{"KEY_MUTE", "testremote"}));
    EXPECT_EQ(rig.lirc.Calls, (std::vector<std::string>{"Open localhost:9000"}));
    rig.Engine().Save();
    EXPECT_EQ(LircSection(rig.files.Files[SettingsPath(Folder)]),
              "[Lirc]\r\nServer=localhost:9000\r\n27=KEY_MUTE testremote\r\n\r\n");
}

// A HID usage learned on "Volume +" beside its keyboard key and server key:
// its state line says so, the cell shows the key, the usage and the server's
// key in that order, and OK puts it in force and in [Hid].
TEST(ReceiverWindow, AHidUsageLearnedShowsWithTheOtherKeysAndIsInForceWithOk) {
    Program rig(PlayerProfile + "[Lirc]\r\nServer=localhost:9000\r\n27=KEY_MUTE testremote\r\n[Keys]\r\n27=_F14_\r\n");
    TForm1& form = rig.StartConnected();
    TReceiverForm& window = rig.Receiver();
    const auto report = [&](const User& user, std::initializer_list<HidUsage> usages) {
        user.Ui().Call([&] {
            HidUsageList on;
            for (const HidUsage usage : usages) on.Add(usage);
            rig.Engine().Hid().Receive(7, HidDeviceId{0x045E, 0x006D}, 2, on, GetTickCount64(), true);
        });
    };
    RunWhileShown([&](User& user) {
        OpenFromTheMenu(user, form, &window);
        WaitForLine(user, window.HidLabel, "HID remotes: none present");
        user.Ui().Call([&] { rig.Engine().Hid().SetDevicesPresent(1); });
        WaitForLine(user, window.HidLabel, "HID remotes: 1 present", 3000);
        StartLearning(user, window, 27);
        WaitForLine(user, window.HidLabel, "HID remotes: 1 present, learning");
        report(user, {{0xFFBC, 0x5B}});
        WaitForCell(user, window, 27, "_F14_ (key); FFBC:5B (HID); KEY_MUTE of testremote");
        WaitForLine(user, window.LearningLabel, "Learned FFBC:5B (HID) for \"Volume +\". OK keeps it.");
        EXPECT_FALSE(user.Ui().Get<bool>([&] { return rig.Engine().Hid().Bindings()[27].has_value(); }));
        user.ClickOn(window.BitBtn1.Handle());
        WaitHidden(user, window);
        report(user, {});
        report(user, {{0xFFBC, 0x5B}});
        EXPECT_EQ(rig.Typed(user), "v");
    });
    rig.Engine().Save();
    const std::string saved = rig.files.Files[SettingsPath(Folder)];
    EXPECT_NE(saved.find("[Keys]\r\n27=_F14_\r\n\r\n[Hid]\r\n27=FFBC:5B\r\n\r\n"), std::string::npos) << saved;
}

// Forget, any remote and a key learned again for another button show in the
// window at once and count for nothing when it closes with Escape, Cancel or
// its Close button. While a key is awaited, Escape ends only the learning.
TEST(ReceiverWindow, CancelEscapeAndCloseLeaveEverythingAsItWas) {
    const std::string settings = PlayerProfile + "[Lirc]\r\nServer=localhost:9000\r\n27=KEY_MUTE testremote\r\n\r\n";
    Program rig(settings);
    TForm1& form = rig.StartConnected();
    rig.Engine().Save();
    const std::string saved = rig.files.Files[SettingsPath(Folder)];
    TReceiverForm& window = rig.Receiver();
    RunWhileShown([&](User& user) {
        // Forget, then Escape.
        OpenFromTheMenu(user, form, &window);
        SelectRow(user, window, 27);
        user.ClickOn(window.ForgetButton.Handle());
        WaitForCell(user, window, 27, "KEY_VOLUMEUP (standard)");
        user.Press(VK_ESCAPE);
        WaitHidden(user, window);

        // Any remote and back, a key learned again moving, then Cancel.
        OpenFromTheMenu(user, form, &window);
        WaitForCell(user, window, 27, "KEY_MUTE of testremote");
        SelectRow(user, window, 27);
        user.ClickOn(window.AnyRemote.Handle());
        WaitForCell(user, window, 27, "KEY_MUTE, any remote");
        EXPECT_EQ(CellOf(user, window, 23), "");  // its standard name is taken
        user.ClickOn(window.AnyRemote.Handle());
        WaitForCell(user, window, 27, "KEY_MUTE of testremote");
        StartLearning(user, window, 29);
        rig.Lines(user, "0000000000000017 00 KEY_MUTE testremote\n");
        WaitForCell(user, window, 29, "KEY_MUTE of testremote");
        WaitForCell(user, window, 27, "KEY_VOLUMEUP (standard)");
        user.ClickOn(window.BitBtn2.Handle());
        WaitHidden(user, window);

        // Learned again, then the Close button.
        OpenFromTheMenu(user, form, &window);
        SelectRow(user, window, 29);
        user.ClickOn(window.LearnButton.Handle());
        user.Ui().Call([&] { rig.lirc.Now += 1000; });
        rig.Lines(user, "0000000000000017 00 KEY_MUTE testremote\n");
        WaitForCell(user, window, 29, "KEY_MUTE of testremote");
        ClickCloseButton(user, window.Handle());
        WaitHidden(user, window);

        // Escape while a key is awaited ends the learning, and the window
        // stays; the key then presses as before. Escape again closes it.
        OpenFromTheMenu(user, form, &window);
        StartLearning(user, window, 29);
        user.Press(VK_ESCAPE);
        WaitForCell(user, window, 29, "KEY_CHANNELUP (standard)");
        EXPECT_TRUE(IsWindowVisible(window.Handle()));
        EXPECT_EQ(user.Ui().Get<ButtonIndex>([&] { return window.Setup().LearningButton(); }), NoButton);
        user.Ui().Call([&] { rig.lirc.Now += 1000; });
        rig.Lines(user, "0000000000000017 00 KEY_MUTE testremote\n");
        EXPECT_EQ(rig.Typed(user), "v");
        user.Press(VK_ESCAPE);
        WaitHidden(user, window);
    });
    EXPECT_EQ(rig.Engine().Lirc().Bindings()[27], (LircBinding{"KEY_MUTE", "testremote"}));
    EXPECT_FALSE(rig.Engine().Lirc().Bindings()[29]);
    rig.Engine().Save();
    EXPECT_EQ(rig.files.Files[SettingsPath(Folder)], saved);
}

// Without the keyboard's keys (their hook refused), Learn is offered only
// while the server is connected, and the line under it says why not
// otherwise: a click on it then learns nothing. A learning ends when the
// connection is lost (told there), and when the window is minimised or
// closed; a key that comes afterwards is a press.
TEST(ReceiverWindow, LearnIsOfferedWhileTheServerIsConnectedAndEndsWithTheWindow) {
    Program rig(PlayerProfile + "[Lirc]\r\nServer=no such host\r\n");
    TForm1& form = rig.Start();
    rig.Engine().Keys().SetHookFailed(true);
    TReceiverForm& window = rig.Receiver();
    const auto learnOffered = [&] { return IsWindowEnabled(window.LearnButton.Handle()) != FALSE; };
    const auto learning = [&](const User& user) {
        return user.Ui().Get<ButtonIndex>([&] { return window.Setup().LearningButton(); });
    };
    RunWhileShown([&](User& user) {
        OpenFromTheMenu(user, form, &window);
        WaitForLine(user, window.LearningLabel, "Learn needs the LIRC server: correct its address, choose OK.");
        EXPECT_FALSE(learnOffered());
        EXPECT_TRUE(user.Ui().Get<bool>([&] { return InsideTheWindow(window.LearningLabel, window); }));
        SelectRow(user, window, 27);
        user.ClickOn(window.LearnButton.Handle());
        user.Press('L', false, false, true);
        EXPECT_EQ(learning(user), NoButton);
        EXPECT_EQ(CellOf(user, window, 27), "KEY_VOLUMEUP (standard)");

        user.ClickOn(window.ServerEdit.Handle());
        user.Press(VK_HOME);
        user.Press(VK_END, true);
        user.Type("localhost:9000");
        user.Press(VK_RETURN);
        WaitHidden(user, window);
        OpenFromTheMenu(user, form, &window);
        WaitForLine(user, window.LearningLabel, "Learn waits until the LIRC server is connected.");
        EXPECT_FALSE(learnOffered());
        user.Ui().Call([&] { rig.lirc.Events->LircConnected(); });
        user.WaitUntil(learnOffered, "Learn offered", 3000);
        WaitForLine(user, window.LearningLabel, "");

        // The connection lost while a key is awaited.
        StartLearning(user, window, 27);
        user.Ui().Call([&] { rig.lirc.Events->LircFailed(); });
        WaitForLine(user, window.LearningLabel, "The connection to the LIRC server was lost: learning ended.");
        WaitForCell(user, window, 27, "KEY_VOLUMEUP (standard)");
        EXPECT_EQ(learning(user), NoButton);
        EXPECT_FALSE(learnOffered());
        user.Ui().Call([&] {
            rig.lirc.Events->LircWake();
            rig.lirc.Events->LircConnected();
        });
        user.WaitUntil(learnOffered, "Learn offered again", 3000);
        WaitForLine(user, window.LearningLabel, "");

        // Minimised, hidden and closed while a key is awaited.
        const std::function<void()> ends[] = {
            [&] { user.Ui().Call([&] { ShowWindow(window.Handle(), SW_MINIMIZE); }); },
            [&] { user.Ui().Call([&] { ShowWindow(window.Handle(), SW_HIDE); }); },
            [&] { ClickCloseButton(user, window.Handle()); },
        };
        for (const std::function<void()>& end : ends) {
            StartLearning(user, window, 27);
            end();
            user.WaitUntil([&] { return learning(user) == NoButton; }, "the learning to end");
            user.Ui().Call([&] { rig.lirc.Now += 1000; });
            rig.Lines(user, "0000000000000017 00 KEY_MUTE testremote\n");
            EXPECT_EQ(rig.Typed(user), "m");
            user.Ui().Call([&] { rig.keyboard.Events.clear(); });
            if (IsWindowVisible(window.Handle())) {
                EXPECT_EQ(CellOf(user, window, 27), "KEY_VOLUMEUP (standard)");
                user.Ui().Call([&] { ShowWindow(window.Handle(), SW_RESTORE); });
                if (!WaitForForeground(window.Handle())) throw ScriptFailure("the Receiver window is not in front");
            } else {
                OpenFromTheMenu(user, form, &window);
            }
        }
        user.Press(VK_ESCAPE);
        WaitHidden(user, window);
    });
    EXPECT_FALSE(rig.Engine().Lirc().Bindings()[27]);
}

// Names from the server with & in them show as they are, in the state
// lines and the grid (the grid draws every character as it is).
TEST(ReceiverWindow, NamesFromTheServerShowAsTheyAre) {
    Program rig(PlayerProfile + "[Lirc]\r\nServer=localhost:9000\r\n");
    TForm1& form = rig.StartConnected();
    TReceiverForm& window = rig.Receiver();
    RunWhileShown([&](User& user) {
        OpenFromTheMenu(user, form, &window);
        StartLearning(user, window, 27);
        rig.Lines(user, "0000000000000017 00 KEY_A&B Tom&&Jerry\n");
        WaitForCell(user, window, 27, "KEY_A&B of Tom&&Jerry");
        WaitForLine(user, window.SignalLabel, "Last signal: KEY_A&B of Tom&&Jerry, drives \"Volume +\"");
        WaitForLine(user, window.LearningLabel, "Learned KEY_A&B of Tom&&Jerry for \"Volume +\". OK keeps it.");
        EXPECT_TRUE(user.Ui().Get<bool>([&] { return ShowsAsItIs(window.SignalLabel); }));
        EXPECT_TRUE(user.Ui().Get<bool>([&] { return ShowsAsItIs(window.LearningLabel); }));
        Screenshot("TReceiverForm-ampersands", {window.Handle()});
        user.Press(VK_ESCAPE);
        WaitHidden(user, window);
    });
}

// An address typed: none is refused in the error box, the window staying;
// one is connected to at once with OK.
// The state lines follow the server, the retry's seconds counting down; the
// last signal shows as it comes.
TEST(ReceiverWindow, AnAddressTypedIsConnectedToWithOkAndTheStateLinesFollow) {
    Program rig(PlayerProfile, false);
    TForm1& form = rig.Start();
    TReceiverForm& window = rig.Receiver();
    ErrorBox box;
    RunWhileShown([&](User& user) {
        OpenFromTheMenu(user, form, &window);
        WaitForLine(user, window.CardLabel, "Card's receiver: not found");
        WaitForLine(user, window.ServerLabel, "LIRC server: none");
        WaitForLine(user, window.SignalLabel, "Last signal: none yet");
        // Keys of the keyboard can be learned without a server.
        WaitForLine(user, window.KeysLabel, "Keyboard keys: none bound");
        WaitForLine(user, window.HidLabel, "HID remotes: none present");
        WaitForLine(user, window.LearningLabel, "");
        EXPECT_TRUE(IsWindowEnabled(window.LearnButton.Handle()));
        user.ClickOn(window.ServerEdit.Handle());
        user.Type("no such host");
        user.ClickOn(window.BitBtn1.Handle());
        box = ReadAndCloseErrorBox(user);
        EXPECT_TRUE(IsWindowVisible(window.Handle()));
        EXPECT_TRUE(user.Ui().Get<bool>([&] { return rig.lirc.Calls.empty(); }));

        user.ClickOn(window.ServerEdit.Handle());
        user.Press(VK_HOME);
        user.Press(VK_END, true);
        user.Type("localhost:9000");
        user.Press(VK_RETURN);
        WaitHidden(user, window);
        EXPECT_EQ(user.Ui().Get<std::vector<std::string>>([&] { return rig.lirc.Calls; }),
                  (std::vector<std::string>{"Open localhost:9000"}));
        // Usable without the card now.
        EXPECT_EQ(WindowText(form.Handle()), "Telvo Remote");

        OpenFromTheMenu(user, form, &window);
        EXPECT_EQ(WindowText(window.ServerEdit.Handle()), "localhost:9000");
        WaitForLine(user, window.ServerLabel, "LIRC server: connecting");
        user.Ui().Call([&] { rig.lirc.Events->LircConnected(); });
        WaitForLine(user, window.ServerLabel, "LIRC server: connected", 3000);
        user.Ui().Call([&] { rig.lirc.Events->LircFailed(); });
        WaitForLine(user, window.ServerLabel, "LIRC server: not reachable, retrying in 2 s", 3000);
        user.Ui().Call([&] { rig.lirc.Now += 1500; });
        WaitForLine(user, window.ServerLabel, "LIRC server: not reachable, retrying in 1 s", 3000);
        user.Ui().Call([&] { rig.lirc.Events->LircWake(); });
        user.Ui().Call([&] { rig.lirc.Events->LircConnected(); });
        WaitForLine(user, window.ServerLabel, "LIRC server: connected", 3000);

        rig.Lines(user, "0000000000000005 00 KEY_PLAY testremote\n");
        WaitForLine(user, window.SignalLabel, "Last signal: KEY_PLAY of testremote, not bound");
        rig.Lines(user, "0000000000000001 00 KEY_VOLUMEUP testremote\n");
        WaitForLine(user, window.SignalLabel, "Last signal: KEY_VOLUMEUP of testremote, drives \"Volume +\"");
        user.ClickOn(window.BitBtn2.Handle());
        WaitHidden(user, window);
    });
    EXPECT_EQ(box.caption, "Telvo Remote");
    EXPECT_TRUE(box.errorIcon);
    EXPECT_EQ(box.text.rfind("\"no such host\" is not the address of a LIRC server.", 0), 0u) << box.text;
    EXPECT_EQ(rig.Engine().Lirc().Server(), "localhost:9000");
}
