// Receiver test double: a stand-in for the tuner card vendor's avertv32.dll,
// for tests and for trying the program without a card. Never ship it beside
// remote.exe: it would shadow the vendor's library.
//
// Scripted mode (a file "avertv32.script" beside this DLL): every line queues
// receiver readings, "<ready> <value>" or "<ready> <value> *<count>" (numbers
// decimal or 0x-hex, "#" starts a comment). Lines appended while the program
// runs are picked up at the next call. Every call is appended to
// "avertv32.log" beside the DLL as "<entry point> <number>".
//
// A program's end made slow (a file "avertv32.hold" beside this DLL, read at
// the first call; scripted mode only): "<window class> hidden <ms>" or
// "<window class> destroyed <ms>". The first caller's thread is held once,
// when a top-level window of that class on it is hidden, or has handled
// WM_NCDESTROY; the hold lasts the milliseconds given, or until a message
// sent by another thread waits for the held one. "hold" and "held" go to the
// log when it begins and ends.
//
// Interactive mode (no script at the first call): the virtual remote, a small
// window drawn like the handset; the button held down with the mouse is what
// the receiver reports (see VirtualRemoteWindow.h).
//
// Which entry points are exported is chosen at build time (one DLL per
// variant), so tests can present libraries that lack some of them.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "VirtualRemoteLayout.h"
#include "VirtualRemoteWindow.h"

using namespace telvo::remote;
using namespace telvo::widgets;

namespace {

struct Reading {
    std::int32_t Ready;
    std::int32_t Value;
};

HMODULE ThisModule = nullptr;

std::string SiblingPath(const char* fileName) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(ThisModule, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.find_last_of("\\/:") + 1);
    return folder + fileName;
}

class Script {
public:
    Script() : scriptPath_(SiblingPath("avertv32.script")), logPath_(SiblingPath("avertv32.log")) {}

    bool Active() const { return GetFileAttributesA(scriptPath_.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Next queued reading; a ready result of 0 when nothing is queued.
    bool Pop(Reading& reading) {
        if (queue_.empty()) ReadNewLines();
        if (queue_.empty()) return false;
        reading = queue_.front();
        queue_.pop_front();
        return true;
    }

    void Log(const char* entryPoint, long long number) {
        char line[96];
        int length = std::snprintf(line, sizeof line, "%s %lld\r\n", entryPoint, number);
        HANDLE file = CreateFileA(logPath_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(file);
    }

private:
    void ReadNewLines() {
        HANDLE file = CreateFileA(scriptPath_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        LARGE_INTEGER offset;
        offset.QuadPart = consumed_;
        std::string text;
        if (SetFilePointerEx(file, offset, nullptr, FILE_BEGIN)) {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
        }
        CloseHandle(file);
        // Only whole lines count: a line being appended is taken next time.
        std::size_t end = text.rfind('\n');
        if (end == std::string::npos) return;
        consumed_ += static_cast<long long>(end + 1);
        std::size_t start = 0;
        while (start <= end) {
            std::size_t stop = text.find('\n', start);
            ParseLine(text.substr(start, stop - start));
            start = stop + 1;
        }
    }

    void ParseLine(std::string line) {
        line.erase(std::min(line.find('#'), line.size()));
        const char* p = line.c_str();
        char* next = nullptr;
        long long ready = std::strtoll(p, &next, 0);
        if (next == p) return;
        p = next;
        long long value = std::strtoll(p, &next, 0);
        if (next == p) value = 0;
        p = next;
        long long count = 1;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '*') count = std::strtoll(p + 1, nullptr, 0);
        for (long long i = 0; i < count && i < 100000; ++i)
            queue_.push_back({static_cast<std::int32_t>(ready), static_cast<std::int32_t>(value)});
    }

    std::string scriptPath_;
    std::string logPath_;
    long long consumed_ = 0;
    std::deque<Reading> queue_;
};

Script& TheScript() {
    static Script script;
    return script;
}

// The hold of a program's end, armed at the first call.
struct Hold {
    std::string windowClass;
    bool atDestroy = false;
    DWORD milliseconds = 0;
    bool done = false;
};
Hold TheHold;

bool HoldsAt(HWND window) {
    if (TheHold.done || GetAncestor(window, GA_PARENT) != GetDesktopWindow()) return false;
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return TheHold.windowClass == name;
}

void HoldThread() {
    TheHold.done = true;
    TheScript().Log("hold", TheHold.milliseconds);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < TheHold.milliseconds && !(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE))
        Sleep(20);
    TheScript().Log("held", GetTickCount() - start);
}

LRESULT CALLBACK BeforeWindowProcedure(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_SHOWWINDOW && !message->wParam && HoldsAt(message->hwnd))
        HoldThread();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK AfterWindowProcedure(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_NCDESTROY && HoldsAt(message->hwnd)) HoldThread();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ArmHold() {
    HANDLE file = CreateFileA(SiblingPath("avertv32.hold").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char text[128] = "";
    DWORD got = 0;
    ReadFile(file, text, sizeof text - 1, &got, nullptr);
    CloseHandle(file);
    text[got] = '\0';
    char windowClass[64] = "", point[16] = "";
    unsigned long milliseconds = 0;
    if (std::sscanf(text, "%63s %15s %lu", windowClass, point, &milliseconds) != 3) return;
    TheHold.windowClass = windowClass;
    TheHold.atDestroy = std::string(point) == "destroyed";
    TheHold.milliseconds = milliseconds;
    // Kept until the process ends.
    if (TheHold.atDestroy) {
        SetWindowsHookExA(WH_CALLWNDPROCRET, AfterWindowProcedure, nullptr, GetCurrentThreadId());
    } else {
        SetWindowsHookExA(WH_CALLWNDPROC, BeforeWindowProcedure, nullptr, GetCurrentThreadId());
    }
}

// The program takes the ready-flag interface when all three of its entry
// points are exported; otherwise it reads plain codes.
#if defined(EXPORT_IS_REMOTE_DATA_READY) && defined(EXPORT_GET_REMOTE_DATA) && defined(EXPORT_SET_REMOTE_FLAG)
constexpr bool PresentsPlainInterface = false;
#else
constexpr bool PresentsPlainInterface = true;
#endif

// Scripted or interactive, decided once, at the first call.
enum class DoubleMode { Undecided, Scripted, Interactive };
DoubleMode Mode = DoubleMode::Undecided;
// Made on the first caller's thread, whose message loop serves it. Never
// deleted while the library is loaded.
VirtualRemoteWindow* VirtualRemote = nullptr;

bool Interactive() {
    if (Mode == DoubleMode::Undecided) {
        Mode = TheScript().Active() ? DoubleMode::Scripted : DoubleMode::Interactive;
        if (Mode == DoubleMode::Scripted) ArmHold();
        if (Mode == DoubleMode::Interactive)
            VirtualRemote = new VirtualRemoteWindow(SiblingPath("avertv32.ini"), PresentsPlainInterface);
    }
    return Mode == DoubleMode::Interactive;
}

// The reading that the last AVER_IsRemoteDataReady announced, for the
// AVER_GetRemoteData that follows it.
bool Announced = false;
Reading Current{0, 0};
std::int32_t LastValue = 0;

[[maybe_unused]] std::int32_t IsReady() {
    if (Interactive()) return VirtualRemote->IsRemoteDataReady();
    Script& script = TheScript();
    Reading reading{0, 0};
    Announced = script.Active() && script.Pop(reading);
    Current = reading;
    if (!Announced) Current.Ready = 0;
    if (script.Active()) script.Log("AVER_IsRemoteDataReady", Current.Ready);
    return Current.Ready;
}

[[maybe_unused]] std::int32_t GetData() {
    if (Interactive()) return VirtualRemote->GetRemoteData();
    Script& script = TheScript();
    if (Announced) {
        LastValue = Current.Value;
        Announced = false;
    } else {
        // Without a ready check (the plain interface) every call takes a
        // reading; with none queued the receiver keeps reporting its last one.
        Reading reading{0, 0};
        if (script.Active() && script.Pop(reading)) LastValue = reading.Value;
    }
    if (script.Active()) script.Log("AVER_GetRemoteData", LastValue);
    return LastValue;
}

[[maybe_unused]] void LogCall(const char* name, std::int32_t argument) {
    if (Interactive()) return;
    Script& script = TheScript();
    if (script.Active()) script.Log(name, argument);
}

}  // namespace

#define DOUBLE_EXPORT extern "C" __declspec(dllexport)

#ifdef EXPORT_IS_REMOTE_DATA_READY
DOUBLE_EXPORT int WINAPI AVER_IsRemoteDataReady() { return IsReady(); }
#endif

#ifdef EXPORT_GET_REMOTE_DATA
DOUBLE_EXPORT int WINAPI AVER_GetRemoteData() { return GetData(); }
#endif

#ifdef EXPORT_SET_REMOTE_FLAG
DOUBLE_EXPORT int WINAPI AVER_SetRemoteFlag(int flag) {
    LogCall("AVER_SetRemoteFlag", flag);
    return 1;
}
#endif

#ifdef EXPORT_DELAY
DOUBLE_EXPORT void WINAPI AVER_Delay(int milliseconds) { LogCall("AVER_Delay", milliseconds); }
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) ThisModule = instance;
    // Unloaded by FreeLibrary (not at the end of the process): the window's
    // procedure goes with the library, so the window must go first.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr && VirtualRemote) {
        delete VirtualRemote;
        VirtualRemote = nullptr;
        UnregisterClassA(VirtualRemoteClassName, instance);
    }
    return TRUE;
}
