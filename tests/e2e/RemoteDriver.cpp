#include "RemoteDriver.h"

#include <psapi.h>

#include <cstdlib>
#include <stdexcept>

#include "../ui/UserDriver.h"
#include "support/Waits.h"

namespace {

void CopyOrThrow(const std::string& from, const std::string& to) {
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) throw std::runtime_error("cannot copy " + from + " to " + to);
}

// The folder must end with a backslash, since names are joined straight onto it. Subfolders and
// their contents stay, and a folder that cannot be searched is left without an error.
void EmptyFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void WriteWholeFile(const std::string& path, const std::string& text, DWORD disposition) {
    // The disposition also picks the access. OPEN_ALWAYS goes with FILE_APPEND_DATA, so the text
    // lands after what is there; CREATE_ALWAYS goes with GENERIC_WRITE and replaces the contents.
    // Full sharing lets another process keep the file open meanwhile.
    HANDLE file = CreateFileA(path.c_str(), disposition == OPEN_ALWAYS ? FILE_APPEND_DATA : GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

struct WindowSearch {
    DWORD processId;
    const char* className;
    bool visibleOnly;
    std::vector<HWND> found;
};

// A window that does not match still returns TRUE, because FALSE would end the enumeration before
// the remaining windows were seen.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId) return TRUE;
    if (search->visibleOnly && !IsWindowVisible(window)) return TRUE;
    // A null class name accepts every class. The comparison ignores case, as Windows does for
    // class names.
    if (search->className) {
        char name[256] = {};
        GetClassNameA(window, name, sizeof name);
        if (lstrcmpiA(name, search->className) != 0) return TRUE;
    }
    search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> WindowsOf(DWORD processId, const char* className, bool visibleOnly) {
    WindowSearch search{processId, className, visibleOnly, {}};
    // EnumWindows returns only after its last callback, so passing the address of a local is
    // sound.
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

std::string TestFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // The + 1 keeps the backslash: for "C:\t\a.exe" the last one is at index 4, and the first 5
    // characters give "C:\t\".
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The size is the difference of the edges: left 328, top 438, right 647, bottom 724 give "328,438
// 319x286".
std::string PlaceOf(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    return std::to_string(bounds.left) + "," + std::to_string(bounds.top) + " " +
           std::to_string(bounds.right - bounds.left) + "x" + std::to_string(bounds.bottom - bounds.top);
}

std::string ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened reads as empty, so a caller can poll for one that another
    // program has yet to write.
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives just "a", because start then equals the
// size and the loop ends. A lone line feed stays inside its line.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

PROCESS_INFORMATION StartDetached(const std::string& program, const std::string& commandLine,
                                  const std::string& folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // No standard handles at all: Wine would otherwise hand ours on.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes the command line as a writable, null-terminated buffer, hence the copy.
    // The caller must close both handles in the returned structure.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        throw std::runtime_error("cannot start " + program);
    }
    return process;
}

RemoteInstance::RemoteInstance(const std::string& name, Receiver receiver, const std::string& build) {
    const std::string root = TestFolder() + "e2e\\";
    CreateDirectoryA(root.c_str(), nullptr);
    folder_ = root + name + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    // Emptying comes before the copies, and removes an earlier run's log, which Polls would
    // otherwise count.
    EmptyFolder(folder_);
    const std::string from = build.empty() ? TestFolder() + "..\\" : build;
    CopyOrThrow(from + "remote.exe", folder_ + "remote.exe");
    if (receiver != Receiver::None) CopyOrThrow(from + "avertv32\\full\\avertv32.dll", folder_ + "avertv32.dll");
    if (receiver == Receiver::Scripted)
        WriteWholeFile(folder_ + "avertv32.script", "# readings queued by the test\r\n", CREATE_ALWAYS);
}

RemoteInstance::~RemoteInstance() {
    // Without a successful Start there is no process and no handle to close.
    if (!process_.hProcess) return;
    if (Running()) {
        TerminateProcess(process_.hProcess, 1);
        // Termination is only requested by the call above; the wait gives the process up to five
        // seconds to be gone.
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
}

void RemoteInstance::WriteSettings(const std::string& text) const {
    WriteWholeFile(SettingsPath(), text, CREATE_ALWAYS);
}

std::string RemoteInstance::Settings() const { return ReadWholeFile(SettingsPath()); }

void RemoteInstance::AppendScript(const std::string& lines) const {
    WriteWholeFile(folder_ + "avertv32.script", lines, OPEN_ALWAYS);
}

void RemoteInstance::HoldEnd(const std::string& line) const {
    WriteWholeFile(folder_ + "avertv32.hold", line, CREATE_ALWAYS);
}

std::string RemoteInstance::ReceiverLog() const { return ReadWholeFile(folder_ + "avertv32.log"); }

int RemoteInstance::Polls() const {
    const std::string log = ReceiverLog();
    const std::string poll = "AVER_IsRemoteDataReady";
    int count = 0;
    // Counts each occurrence of the name in the whole log; a log not yet written counts as 0.
    for (size_t at = log.find(poll); at != std::string::npos; at = log.find(poll, at + 1)) ++count;
    return count;
}

bool RemoteInstance::WaitForMorePolls(int count, DWORD milliseconds) const {
    // The baseline is taken at the call, so earlier polls do not count: with 7 logged and a count
    // of 2, the wait ends at 9.
    const int before = Polls();
    return WaitFor([&] { return Polls() >= before + count; }, milliseconds);
}

void RemoteInstance::Start(const std::string& currentFolder, DWORD milliseconds) {
    process_ = StartDetached(folder_ + "remote.exe", "\"" + folder_ + "remote.exe\"",
                             currentFolder.empty() ? folder_ : currentFolder);
    // Zero means idle; both a timeout and a failure are nonzero and throw. process_ is already set
    // by then, so the destructor still ends the program.
    if (WaitForInputIdle(process_.hProcess, milliseconds) != 0)
        throw std::runtime_error("remote.exe did not become idle");
    if (!WaitFor([&] { return MainWindow() != nullptr; }, 5000)) throw std::runtime_error("no main window");
}

bool RemoteInstance::Running() const {
    // A wait of zero milliseconds only asks: a timeout means the process has not ended.
    return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

bool RemoteInstance::WaitForExit(DWORD milliseconds) const {
    return WaitForSingleObject(process_.hProcess, milliseconds) == WAIT_OBJECT_0;
}

int RemoteInstance::ProgramsRunning() const {
    std::vector<DWORD> processes(4096);
    DWORD bytes = 0;
    if (!EnumProcesses(processes.data(), static_cast<DWORD>(processes.size() * sizeof(DWORD)), &bytes)) return -1;
    const std::string program = folder_ + "remote.exe";
    int running = 0;
    for (size_t at = 0; at < bytes / sizeof(DWORD); ++at) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processes[at]);
        if (!process) continue;
        char path[MAX_PATH];
        DWORD length = MAX_PATH;
        if (QueryFullProcessImageNameA(process, 0, path, &length) && lstrcmpiA(path, program.c_str()) == 0 &&
            WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
            ++running;
        }
        CloseHandle(process);
    }
    return running;
}

HWND RemoteInstance::MainWindow() const { return MainWindowOf(process_.dwProcessId); }

HWND MainWindowOf(DWORD processId) {
    const std::vector<HWND> windows = WindowsOf(processId, "TelvoForm", false);
    return windows.empty() ? nullptr : windows.front();
}

std::vector<HWND> RemoteInstance::VisibleWindows(const char* className) const {
    return WindowsOf(process_.dwProcessId, className, true);
}

TargetWindow::TargetWindow(const std::string& caption) {
    process_ = StartDetached(TestFolder() + "target_app.exe", "target_app.exe " + caption, TestFolder());
    WaitForInputIdle(process_.hProcess, 10000);
    if (!WaitFor(
            [&] {
                // The lookup repeats because the window appears some time after the process
                // starts. Both class and caption must match.
                window_ = FindWindowA("TelvoTargetApp", caption.c_str());
                return window_ && GetForegroundWindow() == window_;
            },
            10000)) {
        throw std::runtime_error("the target window did not come to the front");
    }
    // Keys are sent only once it has taken the foreground.
    if (!WaitForForeground(window_, 10000)) throw std::runtime_error("the target window did not take the focus");
}

TargetWindow::~TargetWindow() {
    // The close is posted, so a stuck target cannot block the test; after three seconds without an
    // exit it is terminated.
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 3000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
}

std::string TargetWindow::Text() const { return EditTextOf(FindWindowExA(window_, nullptr, "EDIT", nullptr)); }

KeyLogWindow::KeyLogWindow(const std::string& caption, const std::string& folder) : folder_(folder) {
    DeleteFileA((folder_ + "keys.log").c_str());
    process_ = StartDetached(TestFolder() + "key_log_app.exe", "key_log_app.exe " + caption, folder_);
    WaitForInputIdle(process_.hProcess, 10000);
    if (!WaitFor([&] { return (window_ = FindWindowA("TelvoKeyLogApp", caption.c_str())) != nullptr; }, 10000) ||
        !WaitForForeground(window_, 10000)) {
        throw std::runtime_error("the key log window did not come to the front");
    }
}

KeyLogWindow::~KeyLogWindow() {
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 3000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
}

std::vector<std::string> KeyLogWindow::Lines() const { return CrLfLines(ReadWholeFile(folder_ + "keys.log")); }

bool KeyLogWindow::Received(const std::string& line) const {
    for (const std::string& logged : Lines())
        if (Message(logged) == line) return true;
    return false;
}

std::string KeyLogWindow::Message(const std::string& line) {
    if (line.rfind("app ", 0) == 0) return line;
    return line.substr(0, line.rfind(' '));
}

unsigned long KeyLogWindow::Time(const std::string& line) {
    return std::strtoul(line.substr(line.rfind(' ') + 1).c_str(), nullptr, 10);
}

std::string EditTextOf(HWND edit) {
    char text[4096] = {};
    DWORD_PTR length = 0;
    // The timeout keeps a hung window from blocking the caller. On failure length stays 0 and the
    // result is empty; longer texts are cut to 4095 characters.
    SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &length);
    return std::string(text, static_cast<size_t>(length));
}

void ChooseFromTrayMenu(const User& user, const RemoteInstance& remote, TrayMenuItem item) {
    const POINT icon = TrayIconPoint();
    user.RightClick(icon.x, icon.y);
    std::vector<HWND> menus;
    // "#32768" is the window class of menus. The condition stores each lookup in menus, so the
    // list is filled once the wait succeeds.
    if (!WaitFor([&] { return !(menus = remote.VisibleWindows("#32768")).empty(); }, 10000))
        throw std::runtime_error("the tray menu did not show");
    // Shown, and its thread in the menu's loop once it answers.
    if (!RoundTrip(menus.front())) throw std::runtime_error("the tray menu's thread does not answer");
    const POINT point = MenuItemPoint(menus.front(), item);
    user.Click(point.x, point.y);
}

HWND OpenReceiverWindow(const User& user, const RemoteInstance& remote) {
    ChooseFromTrayMenu(user, remote, TrayMenuItem::Receiver);
    HWND window = nullptr;
    // The wait's own result is not needed, since window stays null unless a visible window titled
    // exactly "Receiver" was found.
    WaitFor(
        [&] {
            for (HWND shown : remote.VisibleWindows())
                if (WindowText(shown) == "Receiver") window = shown;
            return window != nullptr;
        },
        10000);
    if (!window) throw std::runtime_error("the Receiver window did not show");
    // Its controls are there once its thread answers.
    if (!WaitForForeground(window, 10000)) throw std::runtime_error("the Receiver window is not in front");
    return window;
}

std::string LineOf(HWND window, const std::string& prefix) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) != "Static") continue;
        const std::string text = WindowText(child);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix without scanning the rest.
        if (text.rfind(prefix, 0) == 0) return text;
    }
    return {};
}
