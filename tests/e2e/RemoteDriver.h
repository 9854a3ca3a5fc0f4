// The real remote.exe seen from outside: a copy of it in a folder of its own
// with the receiver test double and a remote.ini, started as a separate
// process on the shared desktop, and the windows a test looks at: the tray
// icon, the main window, the target program that receives the keys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/Tray.h"

class User;

// How the receiver test double beside the program answers.
enum class Receiver {
    Scripted,  // reports what the test queues in avertv32.script
    Virtual,   // shows the virtual remote, pressed with the mouse
    None,      // no avertv32.dll at all
};

// One copy of the program. The folder is build/<preset>/tests/e2e/<name>/ and
// is emptied first. remote.exe and the double come from the build folder given
// (ending with "\"), by default this test program's own build.
class RemoteInstance {
public:
    explicit RemoteInstance(const std::string& name, Receiver receiver = Receiver::Scripted,
                            const std::string& build = {});
    ~RemoteInstance();
    RemoteInstance(const RemoteInstance&) = delete;
    RemoteInstance& operator=(const RemoteInstance&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string SettingsPath() const { return folder_ + "remote.ini"; }
    void WriteSettings(const std::string& text) const;
    std::string Settings() const;
    // Queues receiver readings for the double ("<ready> <value> [*count]").
    void AppendScript(const std::string& lines) const;
    // Makes the program's end slow at a point of it: the double's
    // avertv32.hold ("<window class> hidden|destroyed <ms>"), written before
    // Start; the log says "hold" when the hold begins.
    void HoldEnd(const std::string& line) const;
    std::string ReceiverLog() const;
    // The polls of the program so far (each asks the double whether a code
    // is ready), and a wait for more: the program has run its loop since.
    int Polls() const;
    bool WaitForMorePolls(int count, DWORD milliseconds = 10000) const;

    // Starts remote.exe and waits until its message loop runs (at most the
    // time given). Its current directory is its own folder unless another is
    // given.
    void Start(const std::string& currentFolder = {}, DWORD milliseconds = 20000);
    bool Running() const;
    // The processes running this folder's remote.exe, this one or others.
    int ProgramsRunning() const;
    bool WaitForExit(DWORD milliseconds) const;
    DWORD ProcessId() const { return process_.dwProcessId; }

    // The main window (hidden or not), and the visible top-level windows of
    // the process with a class name, or any class for null.
    HWND MainWindow() const;
    std::vector<HWND> VisibleWindows(const char* className = nullptr) const;

private:
    std::string folder_;
    PROCESS_INFORMATION process_{};
};

// target_app.exe: a window captioned as asked, with a focused EDIT. It is the
// foreground window once the constructor returns.
class TargetWindow {
public:
    explicit TargetWindow(const std::string& caption);
    ~TargetWindow();
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;

    HWND Handle() const { return window_; }
    // What arrived in the EDIT.
    std::string Text() const;

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// key_log_app.exe, started in a folder whose keys.log it writes. It is the
// foreground window once the constructor returns.
class KeyLogWindow {
public:
    KeyLogWindow(const std::string& caption, const std::string& folder);
    ~KeyLogWindow();
    KeyLogWindow(const KeyLogWindow&) = delete;
    KeyLogWindow& operator=(const KeyLogWindow&) = delete;

    HWND Handle() const { return window_; }
    std::vector<std::string> Lines() const;
    bool Received(const std::string& line) const;
    // A logged line without its time: "down 175 48 1".
    static std::string Message(const std::string& line);
    static unsigned long Time(const std::string& line);

private:
    std::string folder_;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// The main window (hidden or not) of a process of remote.exe, null for none.
HWND MainWindowOf(DWORD processId);

// Chooses an item of the program's tray menu, opened by the right button on
// its icon; throws std::runtime_error when the menu does not show.
void ChooseFromTrayMenu(const User& user, const RemoteInstance& remote, TrayMenuItem item);
// The program's Receiver window, opened from the tray menu, once it is in
// front.
HWND OpenReceiverWindow(const User& user, const RemoteInstance& remote);
// The text of a window's static child that begins with prefix ("LIRC
// server: "), empty when none does.
std::string LineOf(HWND window, const std::string& prefix);

// Starts a program of the test with no handle of ours: CTest's output pipe
// must not stay open in a program that outlives the test.
PROCESS_INFORMATION StartDetached(const std::string& program, const std::string& commandLine,
                                  const std::string& folder);

// The folder of the test program, ending with "\".
std::string TestFolder();
std::string ReadWholeFile(const std::string& path);
// The lines of a text whose lines end with CR LF; an unended last line counts.
std::vector<std::string> CrLfLines(const std::string& text);

// A window's place on the screen as "left,top widthxheight".
std::string PlaceOf(HWND window);
// Where the main window shows the first time, on the test desktop.
inline constexpr const char* MainWindowFirstPlace = "328,438 319x286";

// The text of an EDIT of another process (GetWindowTextA does not ask a
// control of another process; WM_GETTEXT does).
std::string EditTextOf(HWND edit);
