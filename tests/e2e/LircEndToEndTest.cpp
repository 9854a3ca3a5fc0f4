// The real remote.exe with a LIRC server instead of the card: Debian's lircd
// (LircdEndToEnd.*, run by tests/e2e/lirc/with-lircd.sh, which starts it on a
// free loopback port and names it in LIRCD_PORT), and the tests' own server
// for what lircd cannot be made to send (LircEndToEnd.*). Without a server
// set, Winsock is not even loaded.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/LircTestServer.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

// A section of remote.ini as the program writes it: every button's line,
// with the values given.
std::string Section(const std::string& head, const std::string& first, const std::vector<std::pair<int, std::string>>& values) {
    std::string text = head + "\r\n" + first;
    for (int key = 0; key < 35; ++key) {
        std::string value;
        for (const auto& [button, given] : values)
            if (button == key) value = given;
        text += std::to_string(key) + "=" + value + "\r\n";
    }
    return text + "\r\n";
}

// One profile "Lirc target" with sequences for "3" (button 5) and "Volume +"
// (button 27), and a [Lirc] section, as the program writes them.
std::string Settings(int repeatCount, const std::string& lirc) {
    return "[Common]\r\nPrograms=1\r\nDisableRepeat=0\r\nRepeatCount=" + std::to_string(repeatCount) + "\r\n\r\n" +
           Section("[Applications]", "EPAR=0\r\n", {}) +
           Section("[Prog0]", "Progname=Lirc target\r\n", {{5, "three"}, {27, "v"}}) + lirc;
}

// The file names of the modules loaded in a process, in lower case.
std::vector<std::string> ModulesOf(DWORD processId) {
    std::vector<std::string> names;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) return names;
    HMODULE modules[512];
    DWORD bytes = 0;
    if (EnumProcessModules(process, modules, sizeof modules, &bytes)) {
        for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
            char name[MAX_PATH] = {};
            if (GetModuleBaseNameA(process, modules[i], name, MAX_PATH)) {
                std::string lower(name);
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                names.push_back(lower);
            }
        }
    }
    CloseHandle(process);
    return names;
}

bool Loads(DWORD processId, const char* module) {
    const std::vector<std::string> names = ModulesOf(processId);
    return std::find(names.begin(), names.end(), module) != names.end();
}

// A Windows path of a Linux one (the Wine drive Z: is the root).
std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

// lircd, as with-lircd.sh runs it.
class Lircd {
public:
    Lircd() {
        const char* port = std::getenv("LIRCD_PORT");
        const char* folder = std::getenv("LIRCD_FOLDER");
        if (port && folder) {
            port_ = std::atoi(port);
            folder_ = WindowsPath(folder) + "\\";
        }
    }
    bool Present() const { return port_ > 0; }
    int Port() const { return port_; }

    // Makes lircd send a line to every client: the SIMULATE command of its
    // network clients, answered with a BEGIN ... END packet, which is read.
    bool Simulate(const std::string& line) const {
        SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (client == INVALID_SOCKET) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        DWORD timeout = 5000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        bool answered = false;
        if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string command = "SIMULATE " + line + "\n";
            send(client, command.data(), static_cast<int>(command.size()), 0);
            std::string reply;
            char buffer[512];
            int got = 0;
            while (reply.find("END\n") == std::string::npos && (got = recv(client, buffer, sizeof buffer, 0)) > 0)
                reply.append(buffer, static_cast<size_t>(got));
            answered = reply.find("SUCCESS") != std::string::npos;
        }
        closesocket(client);
        return answered;
    }

    // Clients lircd accepted so far, by its log.
    int ClientsAccepted() const {
        const std::string log = ReadWholeFile(folder_ + "lircd.log");
        int count = 0;
        for (size_t at = log.find("accepted new client from"); at != std::string::npos;
             at = log.find("accepted new client from", at + 1))
            ++count;
        return count;
    }
    // Stops lircd, or starts it again on the same port, through the files
    // with-lircd.sh watches for.
    bool Stop() const { return Request("stop", "stopped"); }
    bool Start() const { return Request("start", "started"); }

private:
    bool Request(const char* request, const char* done) const {
        const std::string path = folder_ + request;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return WaitFor([&] { return GetFileAttributesA((folder_ + done).c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
    }

    int port_ = 0;
    std::string folder_;
};

class LircTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    }
    void TearDown() override { WSACleanup(); }

    // The box of an error of the program, if one shows.
    static bool ErrorBoxShown(const RemoteInstance& remote) { return !remote.VisibleWindows("#32770").empty(); }
};

class LircdEndToEnd : public LircTest {
protected:
    void SetUp() override {
        LircTest::SetUp();
        if (!lircd.Present()) GTEST_SKIP() << "run through tests/e2e/lirc/with-lircd.sh";
    }
    std::string Server() const { return "[Lirc]\r\nServer=localhost:" + std::to_string(lircd.Port()) + "\r\n"; }

    Lircd lircd;
};

// localhost against lircd that listens on 127.0.0.1 only; no card's
// library: the caption says the program is usable. A standard name from any
// remote, a binding of the user's, and a hold paced by the repeat count.
TEST_F(LircdEndToEnd, StandardNamesAndBindingsTypeAndAHoldFollowsTheRule) {
    RemoteInstance remote("lircd", Receiver::None);
    // 5 polls a second: a repeat at most every 200 ms.
    remote.WriteSettings(Settings(5, Server() + "5=KEY_OK testremote\r\n\r\n"));
    const int before = lircd.ClientsAccepted();
    remote.Start();
    ASSERT_TRUE(WaitFor([&] { return lircd.ClientsAccepted() > before; }, 20000)) << "remote.exe did not connect";
    EXPECT_EQ(WindowText(remote.MainWindow()), "Telvo Remote");

    TargetWindow target("Lirc target");
    ASSERT_TRUE(lircd.Simulate("0000000000000001 00 KEY_VOLUMEUP testremote"));
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "v"; }, 5000)) << target.Text();
    ASSERT_TRUE(lircd.Simulate("0000000000000004 00 KEY_OK testremote"));
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "vthree"; }, 5000)) << target.Text();

    // Ten lines of a hold, 300 ms apart: the first presses, the next three
    // do not, each one from the fifth on does.
    for (int line = 0; line < 10; ++line) {
        ASSERT_TRUE(lircd.Simulate("0000000000000001 0" + std::to_string(line) + " KEY_VOLUMEUP testremote"));
        Sleep(300);
    }
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "vthreevvvvvvv"; }, 5000)) << target.Text();
    // A key of no button: nothing.
    ASSERT_TRUE(lircd.Simulate("0000000000000005 00 KEY_PLAY testremote"));
    ASSERT_TRUE(lircd.Simulate("0000000000000001 00 KEY_VOLUMEUP testremote"));
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "vthreevvvvvvvv"; }, 5000)) << target.Text();
    EXPECT_FALSE(ErrorBoxShown(remote));
}

// lircd stopped and started again: remote.exe tries again by itself, says
// nothing, and is connected again within the first delays.
TEST_F(LircdEndToEnd, TheServerStoppedAndStartedAgainIsFoundAgainWithNoBox) {
    RemoteInstance remote("lircd-restart", Receiver::None);
    remote.WriteSettings(Settings(5, Server() + "\r\n"));
    const int before = lircd.ClientsAccepted();
    remote.Start();
    ASSERT_TRUE(WaitFor([&] { return lircd.ClientsAccepted() > before; }, 20000)) << "remote.exe did not connect";

    ASSERT_TRUE(lircd.Stop());
    // Tries at 2, then 4 s find nothing; the one after lircd is back succeeds.
    Sleep(3000);
    const int stopped = lircd.ClientsAccepted();
    ASSERT_TRUE(lircd.Start());
    EXPECT_TRUE(WaitFor([&] { return lircd.ClientsAccepted() > stopped; }, 20000)) << "remote.exe did not come back";
    EXPECT_FALSE(ErrorBoxShown(remote));

    TargetWindow target("Lirc target");
    ASSERT_TRUE(lircd.Simulate("0000000000000001 00 KEY_VOLUMEUP testremote"));
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "v"; }, 5000)) << target.Text();
}

// The Receiver window's state line, open while lircd is stopped and started
// again: connected, not reachable with the seconds to the next try, connected
// again; the last signal with the button it drives.
TEST_F(LircdEndToEnd, TheReceiverWindowsStateLineFollowsTheServerStoppedAndStartedAgain) {
    UiThread ui;
    User user(ui);
    RemoteInstance remote("lircd-receiver-window", Receiver::None);
    remote.WriteSettings(Settings(5, Server() + "\r\n"));
    const int before = lircd.ClientsAccepted();
    remote.Start();
    ASSERT_TRUE(WaitFor([&] { return lircd.ClientsAccepted() > before; }, 20000)) << "remote.exe did not connect";

    HWND window = OpenReceiverWindow(user, remote);
    const auto line = [&] { return LineOf(window, "LIRC server: "); };
    EXPECT_TRUE(WaitFor([&] { return line() == "LIRC server: connected"; }, 5000)) << line();
    EXPECT_EQ(LineOf(window, "Card's receiver: "), "Card's receiver: not found");
    ASSERT_TRUE(lircd.Stop());
    EXPECT_TRUE(WaitFor([&] { return line().rfind("LIRC server: not reachable, retrying in ", 0) == 0; }, 10000))
        << line();
    const int stopped = lircd.ClientsAccepted();
    ASSERT_TRUE(lircd.Start());
    EXPECT_TRUE(WaitFor([&] { return line() == "LIRC server: connected"; }, 20000)) << line();
    EXPECT_GT(lircd.ClientsAccepted(), stopped);

    ASSERT_TRUE(lircd.Simulate("0000000000000001 00 KEY_VOLUMEUP testremote"));
    EXPECT_TRUE(WaitFor([&] { return LineOf(window, "Last signal: ") ==
                                     "Last signal: KEY_VOLUMEUP of testremote, drives \"Volume +\""; },
                        5000))
        << LineOf(window, "Last signal: ");
    Screenshot("e2e-receiver-lircd", {window});
    user.Press(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, 5000)) << "Escape did not close it";
    EXPECT_FALSE(ErrorBoxShown(remote));
}

// What lircd never sends: lines too long, lines of the wrong form, a packet
// without its END, a flood. Each is dropped, and the good lines around them
// are presses.
TEST_F(LircTest, BadLinesAndAFloodAreDroppedAndTheGoodOnesTyped) {
    LircTestServer server;
    ASSERT_TRUE(server.Listening());
    RemoteInstance remote("lirc-bad-lines", Receiver::None);
    remote.WriteSettings(Settings(5, "[Lirc]\r\nServer=127.0.0.1:" + std::to_string(server.Port()) + "\r\n\r\n"));
    remote.Start();
    ASSERT_TRUE(server.WaitForAccepted(1, 20000)) << "remote.exe did not connect";
    TargetWindow target("Lirc target");

    const std::string good = "0000000000000001 00 KEY_VOLUMEUP any\n";
    server.Send(std::string(300, 'x') + " 00 KEY_VOLUMEUP any\n" + good +  // too long
                "zz 00 KEY_VOLUMEUP any\n" + "1 00 KEY_VOLUMEUP\n" + "1 00 KEY_VOL\x01UP any\n" + good +
                "BEGIN\nSIGHUP\n");
    // A packet without END ends 16 lines after its BEGIN: 15 more lines are
    // its own, the next ones presses again.
    std::string packetBody;
    for (int line = 0; line < 15; ++line) packetBody += good;
    server.Send(packetBody + good + good);
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "vvvv"; }, 10000)) << target.Text();

    // A megabyte of line ends and junk: the window goes on, and a line after
    // it is a press.
    std::string flood;
    while (flood.size() < (1u << 20)) flood += "\n\n\nnot a line at all\n";
    server.Send(flood + good);
    EXPECT_TRUE(WaitFor([&] { return target.Text() == "vvvvv"; }, 20000)) << target.Text();
    EXPECT_TRUE(RoundTrip(remote.MainWindow())) << "the window does not answer";
    EXPECT_FALSE(ErrorBoxShown(remote));
}

// Without a server nothing changes: no connection, Winsock not loaded (nor
// comctl32, until the main window is first shown), and a file the program
// wrote is written back byte for byte.
TEST_F(LircTest, WithoutAServerWinsockIsNotLoadedAndTheFileStaysAsItWas) {
    RemoteInstance remote("lirc-none");
    const std::string text = Settings(5, "");
    remote.WriteSettings(text);
    remote.Start();
    const std::vector<std::string> modules = ModulesOf(remote.ProcessId());
    ASSERT_FALSE(modules.empty()) << "the modules of remote.exe cannot be read";
    EXPECT_TRUE(Loads(remote.ProcessId(), "user32.dll"));
    EXPECT_FALSE(Loads(remote.ProcessId(), "ws2_32.dll"));
    EXPECT_FALSE(Loads(remote.ProcessId(), "comctl32.dll"));
    EXPECT_EQ(WindowText(remote.MainWindow()), "Telvo Remote");

    // The main window's first showing brings comctl32, by its full path.
    PostMessageA(remote.MainWindow(), RegisterWindowMessageA("TelvoRemote.ShowMainWindow"), 0, 0);
    EXPECT_TRUE(WaitFor([&] { return Loads(remote.ProcessId(), "comctl32.dll"); }, 10000));

    PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(remote.WaitForExit(10000));
    EXPECT_EQ(remote.Settings(), text);
}

}  // namespace
