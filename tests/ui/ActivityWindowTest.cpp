// The Activity window with the whole program on fakes, driven by real input:
// one window from the tray menu's item, live while it shows, lines copied
// with Ctrl+C, Clear, and "Show each press on screen" bound to the engine.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "UserDriver.h"
#include "app/TelvoRemote.h"
#include "support/Tray.h"
#include "support/Waits.h"
#include "ui/ActivityWindow.h"
#include "ui/Unit1.h"

using namespace telvo::engine;
using namespace telvo::widgets;
using namespace telvo::ui;

namespace {

// "Volume +" types v in "Player"; a server to hear.
const char* const Settings =
    "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=Player\r\n27=v\r\n[Lirc]\r\nServer=localhost:9000\r\n";

struct Program : ProgramRig {
    Program() : ProgramRig(Settings) { desktop.Caption = "Player"; }
    void Line(const User& user, const std::string& line) {
        user.Ui().Call([&] {
            lirc.Now += 110;
            lirc.Events->LircReceived(line + "\n");
        });
    }
    std::vector<std::string> Shown(const User& user, TActivityForm& window) {
        return user.Ui().Get<std::vector<std::string>>([&] {
            std::vector<std::string> lines;
            for (int i = 0; i < window.Lines.Count(); ++i) lines.push_back(window.Lines.Item(i).substr(14));
            return lines;
        });
    }
};

// The window in front once the tray menu's "Activity..." was chosen (its
// handler: the menu's items are the Receiver window's test's).
HWND Open(const User& user, TForm1& form) {
    user.Ui().Call([&] { form.Activity1Click(); });
    HWND shown = nullptr;
    user.WaitUntil([&] { return (shown = User::FindVisibleWindow(nullptr, "Activity")) != nullptr; }, "the window");
    if (!WaitForForeground(shown)) throw ScriptFailure("the Activity window is not in front");
    return shown;
}

std::string Clipboard() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "(no clipboard)";
    if (HANDLE data = GetClipboardData(CF_TEXT))
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            text = bytes;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

TEST(ActivityWindow, OneWindowLiveCopiedClearedAndItsCheckBox) {
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    Program rig;
    TForm1& form = rig.Start();
    rig.lirc.Events->LircConnected();
    EXPECT_EQ(rig.program->ActivityFormIfMade(), nullptr);
    RunWhileShown([&](User& user) {
        // Heard before the window is ever made: the engine kept it.
        rig.Line(user, "0000000000000010 00 KEY_VOLUMEUP tv");
        HWND first = Open(user, form);
        TActivityForm& window = *rig.program->ActivityFormIfMade();
        EXPECT_EQ(rig.Shown(user, window),
                  (std::vector<std::string>{"LIRC KEY_VOLUMEUP tv; Volume +; Player, by caption; typed v"}));

        // Live: a press that does nothing appears at the bottom.
        rig.Line(user, "0000000000000011 00 KEY_MUTE tv");
        user.WaitUntil([&] { return rig.Shown(user, window).size() == 2; }, "the second line");
        EXPECT_EQ(rig.Shown(user, window)[1], "LIRC KEY_MUTE tv; Mute; Player, by caption; nothing: no sequence and no program");

        // The main window in front, then the item again: the same window.
        user.Ui().Call([&] { form.ShowMainWindow(); });
        if (!WaitForForeground(form.Handle())) throw ScriptFailure("the main window is not in front");
        EXPECT_EQ(Open(user, form), first);

        // Both lines selected from the keyboard, copied with Ctrl+C.
        user.ClickOn(window.Lines.Handle(), 10, 5);
        user.Press(VK_HOME);
        user.Press(VK_END, true);
        user.Press('C', false, true);
        const std::string all = user.Ui().Get<std::string>([&] { return window.SelectedText(); });
        EXPECT_EQ(all.substr(14, 26), "LIRC KEY_VOLUMEUP tv; Volu");
        user.WaitUntil([&] { return Clipboard() == all; }, "the lines on the clipboard");
        EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2);

        // The check box is the engine's setting.
        EXPECT_FALSE(user.Ui().Get<bool>([&] { return rig.Engine().ShowOnScreen(); }));
        user.ClickOn(window.ShowOnScreen.Handle(), 6, -1);
        user.WaitUntil([&] { return user.Ui().Get<bool>([&] { return rig.Engine().ShowOnScreen(); }); }, "the setting on");
        Screenshot("TActivityForm", {window.Handle()});

        // Clear empties the window and the log.
        user.ClickOn(window.ClearButton.Handle());
        user.WaitUntil([&] { return rig.Shown(user, window).empty(); }, "an empty list");
        EXPECT_EQ(user.Ui().Get<std::size_t>([&] { return rig.Engine().Activity().Size(); }), 0u);

        // Hidden, it keeps nothing; shown again, it shows what came meanwhile.
        PostMessageA(first, WM_CLOSE, 0, 0);
        user.WaitUntil([&] { return !IsWindowVisible(first); }, "the window hidden");
        rig.Line(user, "0000000000000010 00 KEY_VOLUMEUP tv");
        EXPECT_EQ(Open(user, form), first);
        EXPECT_EQ(rig.Shown(user, window).size(), 1u);
        PostMessageA(first, WM_CLOSE, 0, 0);
    });
    ASSERT_NE(rig.program->ActivityFormIfMade(), nullptr);
    EXPECT_EQ(GetWindow(rig.program->ActivityFormIfMade()->Handle(), GW_OWNER), form.Handle());
}

}  // namespace
