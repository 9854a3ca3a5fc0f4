// The real remote.exe with the receiver test double, driven from outside as
// a user and a remote would: the tray icon and its menu, the main window,
// key sequences typed into another program by its caption, held buttons, a
// program launched, the saves on the way out and a save that fails.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/Tray.h"
#include "support/Waits.h"
#include "win32/SingleInstance.h"

using namespace telvo::win32;

namespace {

struct StoredProfile {
    std::string name;
    std::map<int, std::string> keys;
};

// What remote.ini holds.
struct Stored {
    bool disableRepeat = false;
    int repeatCount = 5;
    bool launchWhileProfile = false;
    std::map<int, std::string> programs;
    std::vector<StoredProfile> profiles;
};

// The lines of remote.ini as the program writes it.
std::vector<std::string> FileLines(const Stored& stored) {
    auto valueOf = [](const std::map<int, std::string>& values, int key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    std::vector<std::string> lines{"[Common]",
                                   "Programs=" + std::to_string(stored.profiles.size()),
                                   std::string("DisableRepeat=") + (stored.disableRepeat ? "1" : "0"),
                                   "RepeatCount=" + std::to_string(stored.repeatCount),
                                   "",
                                   "[Applications]",
                                   std::string("EPAR=") + (stored.launchWhileProfile ? "1" : "0")};
    for (int button = 0; button < 35; ++button) {
        lines.push_back(std::to_string(button) + "=" + valueOf(stored.programs, button));
    }
    lines.push_back("");
    for (size_t number = 0; number < stored.profiles.size(); ++number) {
        lines.push_back("[Prog" + std::to_string(number) + "]");
        lines.push_back("Progname=" + stored.profiles[number].name);
        for (int button = 0; button < 35; ++button) {
            lines.push_back(std::to_string(button) + "=" + valueOf(stored.profiles[number].keys, button));
        }
        lines.push_back("");
    }
    return lines;
}

std::string FileText(const Stored& stored) {
    std::string text;
    for (const std::string& line : FileLines(stored)) text += line + "\r\n";
    return text;
}

// A remote.ini as a person might write it: sections out of order, keys
// missing, letter case changed.
const char* const HandWritten =
    "[common]\r\nprograms=2\r\nRepeatCount=7\r\n"
    "[Prog1]\r\nProgname=Player\r\n34=_ENTER_\r\n"
    "[Applications]\r\nEPAR=1\r\n2=C:\\Apps\\player.exe\r\n"
    "[Prog0]\r\nProgname=Editor\r\n3=one\r\n";

Stored HandWrittenAsSaved() {
    Stored stored;
    stored.repeatCount = 7;
    stored.launchWhileProfile = true;
    stored.programs = {{2, "C:\\Apps\\player.exe"}};
    stored.profiles = {{"Editor", {{3, "one"}}}, {"Player", {{34, "_ENTER_"}}}};
    return stored;
}

// The "1" button of the remote in the ready-flag interface: code 0x98.
const char* const ButtonOne = "1 0x98\r\n";

int Occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Holds the program's name in the test process: as something that is no
// running program would, with no window in the block, with a window that
// answers as windows do by default (0), or with one whose thread never takes
// a message (hung once it has not for 5 s); or as a start of the program
// that announces itself at once and has its main window, which answers as
// the program's does, only after longer than a holder that announced
// nothing is waited for.
class NameHolder {
public:
    enum class Kind { NoWindow, DefaultWindow, HungWindow, SlowStart };
    static constexpr DWORD SlowStartMilliseconds = 8000;

    explicit NameHolder(Kind kind) {
        mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2 * sizeof(LONG),
                                      "Local\\TelvoRemote");
        if (!mapping_ || GetLastError() == ERROR_ALREADY_EXISTS) throw std::runtime_error("the name is taken");
        block_ = static_cast<volatile LONG*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (kind == Kind::SlowStart) InterlockedExchange(&block_[1], static_cast<LONG>(GetCurrentProcessId()));
        if (kind == Kind::NoWindow) return;
        thread_ = std::thread([this, kind] {
            if (kind == Kind::SlowStart) WaitForSingleObject(done_, SlowStartMilliseconds);
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = AnswerAsTheProgram;
            windowClass.lpszClassName = "TelvoTestNameHolder";
            RegisterClassA(&windowClass);
            HWND window = CreateWindowExA(0, kind == Kind::SlowStart ? "TelvoTestNameHolder" : "STATIC", "holder",
                                          WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            window_ = window;
            InterlockedExchange(&block_[0], static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)));
            SetEvent(ready_);
            if (kind == Kind::HungWindow) {
                WaitForSingleObject(done_, INFINITE);
            } else {
                while (MsgWaitForMultipleObjects(1, &done_, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
                    MSG message;
                    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
                }
            }
            DestroyWindow(window);
        });
        if (kind != Kind::SlowStart) WaitForSingleObject(ready_, 5000);
    }
    ~NameHolder() {
        SetEvent(done_);
        if (thread_.joinable()) thread_.join();
        if (block_) UnmapViewOfFile(const_cast<LONG*>(block_));
        if (mapping_) CloseHandle(mapping_);
        CloseHandle(ready_);
        CloseHandle(done_);
    }
    NameHolder(const NameHolder&) = delete;
    NameHolder& operator=(const NameHolder&) = delete;

    HWND Window() const { return window_; }
    // Whether the window was asked to show itself (SlowStart).
    static bool Asked() { return asked; }

private:
    static LRESULT CALLBACK AnswerAsTheProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != ShowMainWindowMessage()) return DefWindowProcA(window, message, wParam, lParam);
        asked = true;
        return ShownMainWindowAnswer;
    }

    static inline std::atomic<bool> asked{false};
    HANDLE mapping_ = nullptr;
    volatile LONG* block_ = nullptr;
    HANDLE ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND window_ = nullptr;
    std::thread thread_;
};

// Another start of a test's remote.exe, ended at the end of the test if it
// has not ended itself.
class SecondStart {
public:
    explicit SecondStart(const RemoteInstance& remote)
        : process_(StartDetached(remote.Folder() + "remote.exe", "\"" + remote.Folder() + "remote.exe\"",
                                 remote.Folder())) {}
    ~SecondStart() {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    SecondStart(const SecondStart&) = delete;
    SecondStart& operator=(const SecondStart&) = delete;

    DWORD ProcessId() const { return process_.dwProcessId; }
    // Its exit code once it ended within the time given, else none.
    std::optional<DWORD> ExitCode(DWORD milliseconds) const {
        if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // An icon left by an earlier program would take the first place.
        ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    }

    // A left click on the tray icon shows the main window.
    HWND ShowFromTray(const RemoteInstance& remote) {
        const POINT icon = TrayIconPoint();
        user.Click(icon.x, icon.y);
        HWND main = remote.MainWindow();
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 5000)) << "the main window";
        EXPECT_TRUE(WaitForForeground(main)) << "the main window in front";
        return main;
    }

    // "Unload" from the tray icon's menu, opened by the right button.
    void UnloadFromTray(const RemoteInstance& remote) {
        const POINT icon = TrayIconPoint();
        user.RightClick(icon.x, icon.y);
        std::vector<HWND> menus;
        ASSERT_TRUE(WaitFor([&] { return !(menus = remote.VisibleWindows("#32768")).empty(); }, 5000))
            << "the tray menu";
        // Shown, and its thread in the menu's loop once it answers.
        ASSERT_TRUE(RoundTrip(menus.front())) << "the tray menu's thread";
        const POINT unload = MenuItemPoint(menus.front(), TrayMenuItem::Unload);
        user.Click(unload.x, unload.y);
    }

    HWND WaitForDialog(const RemoteInstance& remote, const char* caption) {
        HWND dialog = nullptr;
        WaitFor(
            [&] {
                for (HWND window : remote.VisibleWindows()) {
                    if (WindowText(window) == caption) dialog = window;
                }
                return dialog != nullptr;
            },
            5000);
        EXPECT_NE(dialog, nullptr) << caption;
        EXPECT_TRUE(dialog && WaitForForeground(dialog)) << caption << " in front";
        return dialog;
    }

    // A profile added through the main window's Add button and the name dialog.
    void AddProfileInMainWindow(const RemoteInstance& remote, HWND main, const char* name) {
        user.ClickOn(FindWindowExA(main, nullptr, "Button", "Add"));
        HWND nameDialog = WaitForDialog(remote, "Program name");
        user.Type(name);
        user.Press(VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(nameDialog); }, 5000)) << "the name dialog stayed";
    }

    UiThread ui;
    User user{ui};
};

}  // namespace

TEST_F(EndToEnd, StartsInTheTrayShowsFromItsIconAndUnloadSavesLineByLine) {
    RemoteInstance remote("tray");
    remote.WriteSettings(HandWritten);
    remote.Start();
    EXPECT_TRUE(WaitFor(TrayIconShown, 5000)) << "no tray icon";
    EXPECT_TRUE(remote.VisibleWindows().empty()) << "a window shows at start";
    Screenshot("e2e-started-in-the-tray");

    HWND main = ShowFromTray(remote);
    EXPECT_EQ(PlaceOf(main), MainWindowFirstPlace);
    EXPECT_EQ(WindowText(main), "Telvo Remote");
    HWND list = FindWindowExA(main, nullptr, "ListBox", nullptr);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    Screenshot("e2e-main-window-with-profiles", {main});

    // A profile added through the name dialog.
    HWND add = FindWindowExA(main, nullptr, "Button", "Add");
    user.ClickOn(add);
    HWND nameDialog = WaitForDialog(remote, "Program name");
    user.Type("Notes");
    user.Press(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(nameDialog); }, 5000));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);

    // Another Add is under way when "Unload" is chosen: the state of that
    // moment is saved without it, and the program ends.
    user.ClickOn(add);
    WaitForDialog(remote, "Program name");
    user.Type("Unsaved");
    UnloadFromTray(remote);
    ASSERT_TRUE(remote.WaitForExit(5000)) << "Unload did not end the program";
    EXPECT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "the icon stayed in the tray";

    Stored expected = HandWrittenAsSaved();
    expected.profiles.push_back({"Notes", {}});
    EXPECT_EQ(CrLfLines(remote.Settings()), FileLines(expected));
    EXPECT_EQ(remote.Settings(), FileText(expected));
    // What the program did not take in of the hand-written file is kept.
    EXPECT_EQ(ReadWholeFile(remote.Folder() + "remote.ini.bak"), HandWritten);
}

TEST_F(EndToEnd, TypesTheSequenceOfTheProfileNamedInTheForegroundCaption) {
    RemoteInstance remote("typing");
    Stored stored;
    stored.profiles = {{"Alpha", {{3, "alpha one"}}}, {"Beta", {{3, "Beta!_ENTER_two"}}}};
    remote.WriteSettings(FileText(stored));
    remote.Start();

    TargetWindow alpha("Alpha window");
    remote.AppendScript(ButtonOne);
    EXPECT_TRUE(WaitFor([&] { return alpha.Text() == "alpha one"; }, 5000)) << alpha.Text();

    // Another window in front follows another profile.
    TargetWindow beta("Beta window");
    remote.AppendScript(ButtonOne);
    EXPECT_TRUE(WaitFor([&] { return beta.Text() == "Beta!\r\ntwo"; }, 5000)) << beta.Text();
    EXPECT_EQ(alpha.Text(), "alpha one");
}

TEST_F(EndToEnd, AHeldButtonRepeatsAfterThreeTicksOrCountsOnceWithKeyRepeatDisabled) {
    for (bool disableRepeat : {false, true}) {
        RemoteInstance remote(disableRepeat ? "held-once" : "held");
        Stored stored;
        stored.disableRepeat = disableRepeat;
        stored.profiles = {{"Held", {{3, "x"}}}};
        remote.WriteSettings(FileText(stored));
        remote.Start();
        TargetWindow target(disableRepeat ? "Held once" : "Held and repeated");
        // The button held for ten ticks, then released.
        remote.AppendScript("1 0x98 *10\r\n");
        EXPECT_TRUE(WaitFor([&] { return Occurrences(remote.ReceiverLog(), "AVER_GetRemoteData") == 10; }, 10000));
        // Accepted on ticks 1, 5, 6, 7, 8, 9 and 10; with key repeat off on tick 1 only.
        const std::string expected = disableRepeat ? "x" : "xxxxxxx";
        EXPECT_TRUE(WaitFor([&] { return target.Text() == expected; }, 5000)) << target.Text();
        // And no more after a few more polls.
        EXPECT_TRUE(remote.WaitForMorePolls(3));
        EXPECT_EQ(target.Text(), expected) << "key repeat disabled: " << disableRepeat;
    }
}

TEST_F(EndToEnd, AHeldButtonOnALongSequenceTypesWholeCopiesOneAfterTheOther) {
    RemoteInstance remote("held-long");
    Stored stored;
    stored.repeatCount = 20;  // a tick every 50 ms, many of them while a copy is typed
    // No blank at its end: the file's reader would trim it, as the platform's does.
    const std::string line = "The quick brown fox jumps over 13 dogs. The quick brown fox jumps over 13 dogs.";
    stored.profiles = {{"Long", {{3, line}}}};
    remote.WriteSettings(FileText(stored));
    remote.Start();
    TargetWindow target("Long sequence");
    remote.AppendScript("1 0x98 *10\r\n");
    // Accepted on ticks 1, 5, 6, 7, 8, 9 and 10: seven copies, none inside another.
    std::string copies;
    for (int copy = 0; copy < 7; ++copy) copies += line;
    // Typing runs at 10 to 100 characters a second under Wine, slower on a
    // loaded machine: the bound is generous, the wait ends with the text.
    EXPECT_TRUE(WaitFor([&] { return target.Text() == copies; }, 120000)) << target.Text();
    EXPECT_EQ(Occurrences(remote.ReceiverLog(), "AVER_GetRemoteData"), 10);
}

TEST_F(EndToEnd, AButtonWithoutSequenceAndNoProfileCurrentLaunchesItsProgram) {
    RemoteInstance remote("launch");
    const std::string tools = remote.Folder() + "tools\\";
    CreateDirectoryA(tools.c_str(), nullptr);
    DeleteFileA((tools + "launch_marker.out").c_str());
    ASSERT_TRUE(CopyFileA((TestFolder() + "launch_marker.exe").c_str(), (tools + "launch_marker.exe").c_str(), FALSE));
    Stored stored;
    stored.programs = {{3, tools + "launch_marker.exe"}};
    remote.WriteSettings(FileText(stored));
    remote.Start();

    remote.AppendScript(ButtonOne);
    std::string marker;
    EXPECT_TRUE(WaitFor([&] { return !(marker = ReadWholeFile(tools + "launch_marker.out")).empty(); }, 20000))
        << "the program was not launched";
    // Started in the folder of its path.
    EXPECT_EQ(CrLfLines(marker).at(0) + "\\", tools);
}

TEST_F(EndToEnd, AFailedSaveShowsTheErrorBoxAndTheProgramGoesOn) {
    RemoteInstance remote("failed-save");
    const std::string original = FileText(HandWrittenAsSaved());
    remote.WriteSettings(original);
    remote.Start();
    HWND main = ShowFromTray(remote);
    AddProfileInMainWindow(remote, main, "Notes");

    // Another process holds remote.ini open without sharing it.
    HANDLE held = CreateFileA(remote.SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const POINT close = CloseButtonPoint(main);
    user.Click(close.x, close.y);
    ASSERT_TRUE(WaitFor([&] { return !remote.VisibleWindows("#32770").empty(); }, 5000)) << "no error box";
    Screenshot("e2e-failed-save");
    // Its Cancel (Enter and Escape too) keeps the program running.
    const ErrorBox box = ReadAndCloseErrorBox(user, remote.ProcessId(), "Cancel");
    EXPECT_EQ(box.caption, "Telvo Remote");
    EXPECT_EQ(box.text.rfind("Cannot save " + remote.SettingsPath() + ": ", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("OK to end it without saving"), std::string::npos) << box.text;

    // Still running (it goes on polling), window unchanged; the old file
    // intact, no temporary file.
    EXPECT_TRUE(remote.WaitForMorePolls(3));
    EXPECT_TRUE(remote.Running());
    EXPECT_TRUE(IsWindowVisible(main));
    // It is still the program: a second start shows it and ends.
    const SecondStart second(remote);
    EXPECT_EQ(second.ExitCode(10000), 0u) << "the second start did not end, or failed";
    CloseHandle(held);
    EXPECT_EQ(remote.Settings(), original);
    EXPECT_EQ(GetFileAttributesA((remote.SettingsPath() + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

    // The fault gone, the next close saves what is in memory and ends the program.
    user.Click(close.x, close.y);
    ASSERT_TRUE(remote.WaitForExit(5000));
    Stored expected = HandWrittenAsSaved();
    expected.profiles.push_back({"Notes", {}});
    EXPECT_EQ(remote.Settings(), FileText(expected));
}

// A save that cannot be made while the cause stays (another program keeps
// remote.ini): the user ends the program without saving, and the file stays
// as it was.
TEST_F(EndToEnd, AfterARefusedSaveTheUserCanEndWithoutSaving) {
    RemoteInstance remote("end-without-saving");
    const std::string original = FileText(HandWrittenAsSaved());
    remote.WriteSettings(original);
    remote.Start();
    HANDLE held = CreateFileA(remote.SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    UnloadFromTray(remote);
    ReadAndCloseErrorBox(user, remote.ProcessId(), "OK");
    EXPECT_TRUE(remote.WaitForExit(5000)) << "the program did not end";
    EXPECT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "the icon stayed in the tray";
    CloseHandle(held);
    EXPECT_EQ(remote.Settings(), original);
}

// Starting remote.exe while it runs: the second start shows the running
// program's main window and ends at once, without binding the receiver a
// second time or touching remote.ini.
TEST_F(EndToEnd, ASecondStartShowsTheRunningProgramAndEnds) {
    RemoteInstance remote("second-start");
    const std::string original = FileText(HandWrittenAsSaved());
    remote.WriteSettings(original);
    remote.Start();
    HWND main = remote.MainWindow();
    ASSERT_FALSE(IsWindowVisible(main));

    const SecondStart second(remote);
    EXPECT_EQ(second.ExitCode(10000), 0u) << "the second start did not end, or failed";

    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 5000)) << "the main window did not show";
    EXPECT_TRUE(remote.Running());
    EXPECT_EQ(Occurrences(remote.ReceiverLog(), "AVER_SetRemoteFlag 0"), 1) << "bound twice";
    EXPECT_EQ(remote.Settings(), original);
}

// A second start while the first is still starting (its process announced,
// its main window not made yet, as the i686 build under emulation takes tens
// of seconds to): it waits for the window, longer than for a holder that
// announced nothing, and ends once the window has answered that it showed.
TEST_F(EndToEnd, ASecondStartWaitsForAFirstStartThatHasNoWindowYet) {
    NameHolder holder(NameHolder::Kind::SlowStart);
    RemoteInstance remote("second-start-while-starting");
    const SecondStart second(remote);
    EXPECT_EQ(second.ExitCode(NameHolder::SlowStartMilliseconds + 10000), 0u)
        << "the second start did not end, or failed";
    EXPECT_TRUE(NameHolder::Asked());
    EXPECT_EQ(remote.ReceiverLog(), "") << "the receiver was bound";
}

// The name held, but no main window of the program answers: nothing holds it
// that announced itself as a start of the program (so nothing to wait for),
// a window that merely exists, or a hung one. The second start says so in
// the error box and ends once it is closed, without binding the receiver or
// touching remote.ini.
TEST_F(EndToEnd, ASecondStartThatGetsNoAnswerSaysSoAndEnds) {
    const std::pair<const char*, NameHolder::Kind> holders[] = {
        {"no window", NameHolder::Kind::NoWindow},
        {"a window that merely exists", NameHolder::Kind::DefaultWindow},
        {"a hung window", NameHolder::Kind::HungWindow},
    };
    for (const auto& [name, kind] : holders) {
        SCOPED_TRACE(name);
        NameHolder holder(kind);
        // Asked only once it counts as hung, so that the wait is Windows' own
        // test of a hung thread and not the program's whole answer wait.
        if (kind == NameHolder::Kind::HungWindow)
            ASSERT_TRUE(WaitFor([&] { return IsHungAppWindow(holder.Window()) != FALSE; }, 10000));
        RemoteInstance remote("unanswered-start");
        const std::string original = FileText(HandWrittenAsSaved());
        remote.WriteSettings(original);

        const SecondStart second(remote);
        ASSERT_TRUE(WaitFor([&] { return User::FindVisibleWindow("#32770", nullptr, second.ProcessId()) != nullptr; },
                            20000))
            << "no error box";
        const ErrorBox box = ReadAndCloseErrorBox(user, second.ProcessId());
        EXPECT_EQ(box.caption, "Telvo Remote");
        EXPECT_EQ(box.text,
                  "Telvo Remote is already running but does not answer. If this persists, end remote.exe in Task "
                  "Manager.");
        EXPECT_EQ(second.ExitCode(5000), 1u) << "the second start did not end once the box was closed";
        EXPECT_EQ(remote.ReceiverLog(), "") << "the receiver was bound";
        EXPECT_EQ(remote.Settings(), original);
        EXPECT_FALSE(TrayIconShown());
    }
}

// A second start while the program ends, its settings saved: the end held
// (by the receiver double) while the main window is still there and then
// while it is gone and the process still runs. The second start waits for
// the first to end and then is the program, with the settings the first
// saved: no error box, never two programs at once, and one left running.
TEST_F(EndToEnd, ASecondStartWhileTheProgramEndsWaitsAndBecomesTheProgram) {
    const std::pair<const char*, const char*> holds[] = {
        {"window-there", "TelvoForm hidden 5000"},
        {"window-gone", "TelvoForm destroyed 5000"},
    };
    for (const auto& [name, hold] : holds) {
        SCOPED_TRACE(name);
        RemoteInstance remote(std::string("second-start-while-ending-") + name);
        remote.WriteSettings(FileText(HandWrittenAsSaved()));
        remote.HoldEnd(hold);
        remote.Start();
        HWND main = ShowFromTray(remote);
        AddProfileInMainWindow(remote, main, "Notes");
        Stored expected = HandWrittenAsSaved();
        expected.profiles.push_back({"Notes", {}});

        const POINT close = CloseButtonPoint(main);
        user.Click(close.x, close.y);
        ASSERT_TRUE(WaitFor([&] { return Occurrences(remote.ReceiverLog(), "\nhold ") == 1; }, 10000))
            << "the end was not held";
        // The next program's end is not held.
        DeleteFileA((remote.Folder() + "avertv32.hold").c_str());
        EXPECT_EQ(remote.Settings(), FileText(expected)) << "not saved before the end";
        const SecondStart second(remote);
        // It waits: no second program while the first one runs.
        bool overlapped = false;
        ASSERT_TRUE(WaitFor(
            [&] {
                overlapped = overlapped || MainWindowOf(second.ProcessId()) != nullptr;
                return !remote.Running();
            },
            30000))
            << "the first program did not end";
        EXPECT_FALSE(overlapped) << "the second program started while the first one ran";

        // The second start runs on as the program: it bound the receiver,
        // polls it, and shows its main window when a later start asks.
        EXPECT_FALSE(second.ExitCode(0).has_value()) << "the second start ended";
        HWND next = nullptr, box = nullptr;
        WaitFor(
            [&] {
                next = MainWindowOf(second.ProcessId());
                box = User::FindVisibleWindow("#32770", nullptr, second.ProcessId());
                return next || box || second.ExitCode(0);
            },
            30000);
        EXPECT_EQ(box, nullptr) << "an error box";
        ASSERT_NE(next, nullptr) << "the second start has no main window";
        EXPECT_TRUE(remote.WaitForMorePolls(3)) << "the second start does not poll";
        EXPECT_EQ(Occurrences(remote.ReceiverLog(), "AVER_SetRemoteFlag 0"), 2);
        EXPECT_EQ(remote.ProgramsRunning(), 1);
        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendMessageTimeoutA(next, ShowMainWindowMessage(), 0, 0, SMTO_NORMAL, 10000, &answer));
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(ShownMainWindowAnswer));
        // It read remote.ini as the first program left it.
        HWND list = FindWindowExA(next, nullptr, "ListBox", nullptr);
        EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
        PostMessageA(next, WM_CLOSE, 0, 0);
        EXPECT_EQ(second.ExitCode(10000), 0u) << "the second program did not end";
        EXPECT_EQ(remote.Settings(), FileText(expected));
    }
}

TEST_F(EndToEnd, WithoutTheReceiverLibraryTheCaptionSaysSoAndTheRestWorks) {
    RemoteInstance remote("no-receiver", Receiver::None);
    remote.Start();
    EXPECT_TRUE(WaitFor(TrayIconShown, 5000));
    HWND main = ShowFromTray(remote);
    EXPECT_EQ(WindowText(main), "Telvo Remote: connect failed!");
    Screenshot("e2e-main-window-empty");

    AddProfileInMainWindow(remote, main, "Solo");
    UnloadFromTray(remote);
    ASSERT_TRUE(remote.WaitForExit(5000));
    Stored expected;
    expected.profiles = {{"Solo", {}}};
    EXPECT_EQ(CrLfLines(remote.Settings()), FileLines(expected));
}

TEST_F(EndToEnd, TheEndOfSessionQueryIsAnsweredYesAfterTheSave) {
    RemoteInstance remote("query-end-session");
    remote.WriteSettings(HandWritten);
    remote.Start();
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(remote.MainWindow(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 10000, &answer));
    EXPECT_EQ(answer, TRUE);
    // Written before the answer came back.
    EXPECT_EQ(remote.Settings(), FileText(HandWrittenAsSaved()));
    EXPECT_TRUE(remote.WaitForExit(5000));
}
