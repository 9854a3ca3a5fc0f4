// Start-up to the tray icon, run by hand under wine64 on a desktop with a
// notification area: remote.exe against minimal_tray.exe, started in turn,
// each timed from CreateProcess until its message loop waits for input (the
// icon is added before the loop starts). Prints the medians and their ratio.
// Given another build of remote.exe (a Windows path, e.g. one of main), it is
// started in the same turns, so that a change is measured against it in one run.
//
//   remote_timing startup [runs] [other remote.exe]     default 20 runs of each
//
// The delay that the keyboard hook adds to a key's arrival: this program's
// own window in front gets keys injected with SendInput (keys of another
// program pass through remote.exe's hook as a remote's would), each timed
// from SendInput to its WM_KEYDOWN by QueryPerformanceCounter. Runs in turn:
// remote.exe with a [Keys] section that binds another key (its hook is
// installed; the run checks that the bound key is taken), remote.exe without
// [Keys] (no hook), and no remote.exe at all, the baseline. Prints the
// medians of all keys of each and their ratios.
//
//   remote_timing keys [runs] [keys per run]             default 10 runs of each, 200 keys
//
// The idle poll's CPU time is measured by bench/win32/idle-cpu.sh (under Wine
// GetProcessTimes reports nothing for another process).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string ExecutableFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

void WriteFile(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void Copy(const std::string& from, const std::string& to) {
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) throw std::runtime_error("cannot copy " + from);
}

// A folder with remote.exe, its settings, the receiver double (scripted,
// nothing queued) and the minimal tray program.
std::string ProgramFolder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "remote-timing-" + name + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string build = ExecutableFolder() + "..\\..\\";
    Copy(build + "remote.exe", folder + "remote.exe");
    Copy(ExecutableFolder() + "minimal_tray.exe", folder + "minimal_tray.exe");
    Copy(build + "avertv32\\full\\avertv32.dll", folder + "avertv32.dll");
    DeleteFileA((folder + "avertv32.log").c_str());
    WriteFile(folder + "avertv32.script", "# nothing queued\r\n");
    WriteFile(folder + "remote.ini",
              "[Common]\r\nPrograms=2\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n"
              "[Prog0]\r\nProgname=Notepad\r\n3=Hello_ENTER_\r\n\r\n[Prog1]\r\nProgname=Player\r\n29=_PGUP_\r\n\r\n");
    return folder;
}

PROCESS_INFORMATION Start(const std::string& program, const std::string& folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    std::string line = "\"" + program + "\"";
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        throw std::runtime_error("cannot start " + program);
    }
    return process;
}

void End(PROCESS_INFORMATION& process) {
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds from CreateProcess until the program waits for input.
double StartUpTime(const std::string& program, const std::string& folder) {
    const auto start = Clock::now();
    PROCESS_INFORMATION process = Start(program, folder);
    const DWORD idle = WaitForInputIdle(process.hProcess, 30000);
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    End(process);
    if (idle != 0) throw std::runtime_error(program + " did not become idle");
    // Let the shell drop the icon of the ended process before the next start.
    Sleep(300);
    return elapsed;
}

void PrintMedian(const char* name, const std::vector<double>& times) {
    std::printf("  %-18s %8.1f ms  (min %.1f, max %.1f)\n", name, Median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
}

int StartUp(int runs, const std::string& other) {
    const std::string folder = ProgramFolder("startup");
    std::vector<std::string> programs{"remote.exe", "minimal_tray.exe"};
    if (!other.empty()) {
        Copy(other, folder + "remote-other.exe");
        programs.push_back("remote-other.exe");
    }
    std::vector<std::vector<double>> times(programs.size());
    for (const std::string& program : programs) StartUpTime(folder + program, folder);  // warm the file cache
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < programs.size(); ++i) times[i].push_back(StartUpTime(folder + programs[i], folder));
    }
    std::printf("start-up to the tray icon, median of %d runs each, started in turn:\n", runs);
    for (size_t i = 0; i < programs.size(); ++i) PrintMedian(programs[i].c_str(), times[i]);
    std::printf("  x_of_minimal_tray  %8.2f\n", Median(times[0]) / Median(times[1]));
    if (!other.empty()) std::printf("  other_x_of_minimal %8.2f\n", Median(times[2]) / Median(times[1]));
    return 0;
}


// The test window of the key timing: a window that keeps the focus itself;
// its key messages are taken from the queue by KeyArrival.
constexpr const char* KeyWindowCaption = "Key timing window";

HWND CreateKeyWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "TelvoKeyTiming";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, KeyWindowCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  80, 80, 320, 160, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) throw std::runtime_error("cannot create the key window");
    return window;
}

// Handles this thread's messages until a key message of the given kind and
// virtual key comes (its QueryPerformanceCounter count) or the time runs out
// (-1); kind 0 waits out the time. Other key messages are dropped, their key
// downs counted in others when given.
LONGLONG KeyArrival(UINT kind, WPARAM key, DWORD milliseconds, int* others = nullptr) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (kind != 0 && msg.message == kind && msg.wParam == key) {
                LARGE_INTEGER now;
                QueryPerformanceCounter(&now);
                return now.QuadPart;
            }
            if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
                if (others && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) ++*others;
                continue;
            }
            DispatchMessageA(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return -1;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

// Takes what is left in the queue after a while.
void DrainMessages(DWORD milliseconds) {
    KeyArrival(0, 0, milliseconds);
}

void SendKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (SendInput(1, &input, sizeof input) != 1) throw std::runtime_error("SendInput failed");
}

void BringToFront(HWND window) {
    for (int attempt = 0; attempt < 50 && GetForegroundWindow() != window; ++attempt) {
        SetForegroundWindow(window);
        DrainMessages(20);
    }
    if (GetForegroundWindow() != window) throw std::runtime_error("the key window did not come to the front");
    SetFocus(window);
}

// A folder with remote.exe and no receiver library beside it: only the hook
// is measured.
std::string KeysFolder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "remote-timing-" + name + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    Copy(ExecutableFolder() + "..\\..\\remote.exe", folder + "remote.exe");
    DeleteFileA((folder + "avertv32.dll").c_str());
    return folder;
}

// Its settings: a profile for the key window ("1" types x) and, when asked,
// [Keys] binding F13 to "1".
void WriteKeysSettings(const std::string& folder, bool bound) {
    WriteFile(folder + "remote.ini", std::string("[Common]\r\nPrograms=1\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n"
                                                 "[Prog0]\r\nProgname=Key timing\r\n3=x\r\n\r\n") +
                                         (bound ? "[Keys]\r\n3=_F13_\r\n\r\n" : ""));
}

// The main window of a process, to end it as a user would.
struct MainWindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<MainWindowSearch*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (processId != search->processId || lstrcmpA(name, "TelvoForm") != 0) return TRUE;
    search->found = window;
    return FALSE;
}

void Close(PROCESS_INFORMATION& process) {
    MainWindowSearch search{process.dwProcessId, nullptr};
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) PostMessageA(search.found, WM_CLOSE, 0, 0);
    if (!search.found || WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        End(process);
        return;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

// Whether remote.exe's hook takes F13 now: the key window gets "1"'s x and
// no F13. It may come in a little after the program's start.
bool HookTakesBoundKey() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        int others = 0;
        SendKey(VK_F13, false);
        SendKey(VK_F13, true);
        const bool typed = KeyArrival(WM_KEYUP, 'X', 500, &others) >= 0;
        DrainMessages(100);
        if (typed && others == 1) return true;  // the x's press only
    }
    return false;
}

// The microseconds from SendInput to WM_KEYDOWN of an unbound key (A), keys
// times; each key's release has arrived before the next is sent.
std::vector<double> KeyDelays(int keys) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> delays;
    delays.reserve(static_cast<size_t>(keys));
    for (int key = 0; key < keys; ++key) {
        LARGE_INTEGER sent;
        QueryPerformanceCounter(&sent);
        SendKey('A', false);
        const LONGLONG arrived = KeyArrival(WM_KEYDOWN, 'A', 2000);
        SendKey('A', true);
        if (arrived < 0 || KeyArrival(WM_KEYUP, 'A', 2000) < 0) throw std::runtime_error("a key did not arrive");
        delays.push_back(static_cast<double>(arrived - sent.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart));
    }
    return delays;
}

enum class KeysRun { Hooked, NoHook, Baseline };

// One run: remote.exe started as the kind asks (none for the baseline), the
// key window in front, the keys timed; false in hooked when the hook was not
// seen to take its key.
std::vector<double> KeysRunDelays(KeysRun kind, HWND window, const std::string& hookedFolder,
                                  const std::string& plainFolder, int keys, bool& hooked) {
    PROCESS_INFORMATION process{};
    if (kind != KeysRun::Baseline) {
        const std::string& folder = kind == KeysRun::Hooked ? hookedFolder : plainFolder;
        WriteKeysSettings(folder, kind == KeysRun::Hooked);
        process = Start(folder + "remote.exe", folder);
        if (WaitForInputIdle(process.hProcess, 30000) != 0) {
            End(process);
            throw std::runtime_error("remote.exe did not become idle");
        }
    }
    BringToFront(window);
    DrainMessages(200);
    hooked = kind == KeysRun::Hooked && HookTakesBoundKey();
    std::vector<double> delays;
    try {
        delays = KeyDelays(keys);
    } catch (...) {
        if (process.hProcess) Close(process);
        throw;
    }
    if (process.hProcess) {
        Close(process);
        // Let the shell drop the icon of the ended process before the next start.
        Sleep(300);
    }
    return delays;
}

void PrintMicroseconds(const char* name, const std::vector<double>& times) {
    std::printf("  %-22s %8.1f us  (min %.1f, max %.1f)\n", name, Median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
}

int Keys(int runs, int keys) {
    const std::string hookedFolder = KeysFolder("keys-hooked");
    const std::string plainFolder = KeysFolder("keys-plain");
    HWND window = CreateKeyWindow();
    const KeysRun kinds[] = {KeysRun::Hooked, KeysRun::NoHook, KeysRun::Baseline};
    const char* const names[] = {"remote.exe, [Keys]", "remote.exe, no [Keys]", "no remote.exe"};
    std::vector<double> delays[3];
    int hookedRuns = 0;
    bool hooked = false;
    for (const KeysRun kind : kinds) KeysRunDelays(kind, window, hookedFolder, plainFolder, 20, hooked);  // warm up
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 3; ++i) {
            const std::vector<double> times = KeysRunDelays(kinds[i], window, hookedFolder, plainFolder, keys, hooked);
            delays[i].insert(delays[i].end(), times.begin(), times.end());
            if (kinds[i] == KeysRun::Hooked && hooked) ++hookedRuns;
        }
    }
    DestroyWindow(window);
    std::printf("SendInput to WM_KEYDOWN of an unbound key, median of %d runs of %d keys each, in turn:\n", runs, keys);
    for (int i = 0; i < 3; ++i) PrintMicroseconds(names[i], delays[i]);
    std::printf("  keys_x_of_none         %8.2f\n", Median(delays[0]) / Median(delays[2]));
    std::printf("  no_keys_x_of_none      %8.2f\n", Median(delays[1]) / Median(delays[2]));
    std::printf("  keys_x_of_no_keys      %8.2f\n", Median(delays[0]) / Median(delays[1]));
    std::printf("  the hook took its bound key in %d of %d runs with [Keys]\n", hookedRuns, runs);
    if (hookedRuns != runs) std::printf("  (without it, the first line measured no hook)\n");
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "startup";
        if (mode == "startup") return StartUp(argc > 2 ? std::max(1, std::atoi(argv[2])) : 20, argc > 3 ? argv[3] : "");
        if (mode == "keys")
            return Keys(argc > 2 ? std::max(1, std::atoi(argv[2])) : 10, argc > 3 ? std::max(1, std::atoi(argv[3])) : 200);
        std::fprintf(stderr, "usage: remote_timing startup [runs] [other remote.exe]\n"
                             "       remote_timing keys [runs] [keys per run]\n");
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "remote_timing: %s\n", error.what());
        return 1;
    }
}
