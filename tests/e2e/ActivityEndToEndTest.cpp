// The real remote.exe's Activity window, read from outside: presses of the
// card (the receiver double), of the LIRC server of the tests and a press
// that does nothing, each a line with its time, its source, its profile
// and what it did.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/LircTestServer.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

// "Mute" types m, "Volume +" v in the target window; nothing for "Blank".
const std::string Profile = "[Common]\r\nPrograms=1\r\n[Prog0]\r\nProgname=Lirc target\r\n23=m\r\n27=v\r\n";

// The text on the clipboard, cut into its CR LF lines.
std::vector<std::string> ClipboardLines() {
    std::string text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_TEXT))
            if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
                text = bytes;
                GlobalUnlock(data);
            }
        CloseClipboard();
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST(ActivityEndToEnd, PressesOfTheCardAndALircServerAndOneThatDoesNothing) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    LircTestServer server;
    ASSERT_TRUE(server.Listening());
    UiThread ui;
    User user{ui};
    {
        RemoteInstance remote("activity");
        remote.WriteSettings(Profile + "[Lirc]\r\nServer=127.0.0.1:" + std::to_string(server.Port()) + "\r\n");
        remote.Start();
        ASSERT_TRUE(server.WaitForAccepted(1, 20000)) << "remote.exe did not connect";
        TargetWindow target("Lirc target");
        ASSERT_TRUE(WaitForForeground(target.Handle()));

        remote.AppendScript("1 0x8E\r\n");
        ASSERT_TRUE(WaitFor([&] { return target.Text() == "v"; }, 5000)) << target.Text();
        server.Send("0000000000000017 00 KEY_MUTE testremote\n");
        ASSERT_TRUE(WaitFor([&] { return target.Text() == "vm"; }, 5000)) << target.Text();
        // Blank: nothing to do, with the target still in front (read, and
        // its tick over, before the menu opens).
        const auto reads = [&] {
            const std::string log = remote.ReceiverLog();
            int count = 0;
            for (std::size_t at = log.find("AVER_GetRemoteData"); at != std::string::npos;
                 at = log.find("AVER_GetRemoteData", at + 1))
                ++count;
            return count;
        };
        const int before = reads();
        remote.AppendScript("1 0x9C\r\n");
        ASSERT_TRUE(WaitFor([&] { return reads() > before; }, 5000));
        ASSERT_TRUE(RoundTrip(remote.MainWindow()));

        ChooseFromTrayMenu(user, remote, TrayMenuItem::Activity);
        HWND window = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (HWND shown : remote.VisibleWindows())
                    if (WindowText(shown) == "Activity") window = shown;
                return window != nullptr;
            },
            10000))
            << "the Activity window did not show";
        HWND list = FindWindowExA(window, nullptr, "ListBox", nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(WaitFor([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) == 3; }, 5000));
        // A list box's text does not cross processes under Wine: the lines
        // are read as the user copies them, all selected and Ctrl+C.
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
        user.ClickOn(list, 10, 5);
        user.Press(VK_HOME);
        user.Press(VK_END, true);
        user.Press('C', false, true);
        std::vector<std::string> lines;
        WaitFor([&] { return (lines = ClipboardLines()).size() >= 3; }, 5000);
        ASSERT_EQ(lines.size(), 3u);
        std::vector<std::string> seen;
        for (const std::string& line : lines) {
            // hh:mm:ss.mmm, two spaces, then what happened.
            ASSERT_GT(line.size(), 14u) << line;
            EXPECT_TRUE(line[2] == ':' && line[5] == ':' && line[8] == '.' && line.substr(12, 2) == "  ") << line;
            seen.push_back(line.substr(14));
        }
        EXPECT_EQ(seen, (std::vector<std::string>{
                            "card 0x8E; Volume +; Lirc target, by caption; typed v",
                            "LIRC KEY_MUTE testremote; Mute; Lirc target, by caption; typed m",
                            "card 0x9C; Blank; Lirc target, by caption; nothing: no sequence and no program",
                        }));
        Screenshot("e2e-activity", {window});
        PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(remote.WaitForExit(10000));
    }
    server.Stop();
    WSACleanup();
}

}  // namespace
