#include "base/KeyboardHook.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "base/ExceptionBarrier.h"
#include "base/Handles.h"
#include "base/Module.h"

namespace telvo::base {

namespace {

// More clients than the program has (the keyboard receiver, the field that
// records keys).
constexpr std::size_t MostClients = 4;
// A thread message to the hook thread: lParam a Call to run there.
constexpr UINT CallMessage = WM_APP + 1;
// How long a start may take before it counts as failed.
constexpr DWORD StartTimeout = 10000;

using ClientList = std::array<KeyHookClient*, MostClients>;

// The thread's side, touched on the hook thread only (and by the thread's
// start before it runs): the clients it calls and the hook.
ClientList hookClients{};
HHOOK hook = nullptr;

// The controlling side, under control: the clients attached and the thread.
std::mutex control;
ClientList attached{};
KernelHandle thread;
std::atomic<DWORD> threadId{0};

std::atomic<KeyHookWatch*> watch{nullptr};

void Ignore() noexcept {}

bool Decide(const KBDLLHOOKSTRUCT& event) {
    if (KeyHookWatch* current = watch.load(std::memory_order_acquire)) {
        ExceptionBarrier([current] { current->HookCalled(); }, Ignore);
    }
    HookedKey key;
    key.VirtualKey = static_cast<std::uint8_t>(event.vkCode);
    key.ScanCode = static_cast<std::uint16_t>(event.scanCode);
    key.Extended = (event.flags & LLKHF_EXTENDED) != 0;
    key.Up = (event.flags & LLKHF_UP) != 0;
    key.Injected = (event.flags & LLKHF_INJECTED) != 0;
    key.AltDown = (event.flags & LLKHF_ALTDOWN) != 0;
    key.ExtraInfo = event.dwExtraInfo;
    key.Time = event.time;
    bool taken = false;
    for (KeyHookClient* client : hookClients) {
        if (!client) break;
        // Each client sees the event, whatever the others did with it.
        taken |= ExceptionBarrier([&] { return client->OnKey(key); }, false, Ignore);
    }
    return taken;
}

LRESULT CALLBACK HookProcedure(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION &&
        ExceptionBarrier([&] { return Decide(*reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)); }, false, Ignore)) {
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HHOOK SetHook() { return SetWindowsHookExA(WH_KEYBOARD_LL, HookProcedure, ThisModule(), 0); }

// A function run on the hook thread while the caller waits.
struct Call {
    void (*Function)(void*);
    void* Data;
    HANDLE Done;
};

struct Start {
    HANDLE Ready;
    bool Installed = false;
};

void RunMessage(const MSG& message, UINT_PTR timer) {
    if (!message.hwnd && message.message == CallMessage) {
        const auto* call = reinterpret_cast<const Call*>(message.lParam);
        ExceptionBarrier([call] { call->Function(call->Data); }, Ignore);
        SetEvent(call->Done);
    } else if (!message.hwnd && message.message == WM_TIMER && message.wParam == timer) {
        if (KeyHookWatch* current = watch.load(std::memory_order_acquire)) current->Check();
    } else {
        DispatchMessageA(&message);
    }
}

DWORD WINAPI ThreadProcedure(void* parameter) {
    auto* start = static_cast<Start*>(parameter);
    ExceptionBarrier(
        [start] {
            // The thread's queue, for the calls, before anyone posts one.
            MSG message;
            PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            hook = SetHook();
            start->Installed = hook != nullptr;
        },
        Ignore);
    const bool installed = start->Installed;
    SetEvent(start->Ready);  // start is gone from here on
    if (!installed) return 1;
    const UINT_PTR timer = SetTimer(nullptr, 0, KeyHookWatch::CheckInterval, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        ExceptionBarrier([&] { RunMessage(message, timer); }, Ignore);
    }
    KillTimer(nullptr, timer);
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
    hookClients.fill(nullptr);
    return 0;
}

// Runs function on the hook thread and waits for it (or for the thread's
// end). Under control.
template <typename Function>
void RunOnHookThread(Function function) {
    const KernelHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!done) ThrowLastError("CreateEvent");
    Call call{[](void* data) { (*static_cast<Function*>(data))(); }, &function, done.Get()};
    if (!PostThreadMessageA(threadId.load(), CallMessage, 0, reinterpret_cast<LPARAM>(&call))) {
        ThrowLastError("PostThreadMessage");
    }
    const HANDLE waits[] = {done.Get(), thread.Get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

// The attached clients handed to the hook thread. Under control.
void HandClients() {
    const ClientList clients = attached;
    RunOnHookThread([clients] { hookClients = clients; });
}

// Under control.
bool StartThread() {
    const KernelHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!ready) return false;
    Start start{ready.Get()};
    DWORD id = 0;
    KernelHandle started(CreateThread(nullptr, 0, ThreadProcedure, &start, CREATE_SUSPENDED, &id));
    if (!started) return false;
    SetThreadPriority(started.Get(), THREAD_PRIORITY_HIGHEST);
    ResumeThread(started.Get());
    const HANDLE waits[] = {ready.Get(), started.Get()};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, StartTimeout);
    if (woke != WAIT_OBJECT_0 || !start.Installed) {
        if (woke == WAIT_TIMEOUT) {
            // Never seen; the thread may still use start, which lives here.
            PostThreadMessageA(id, WM_QUIT, 0, 0);
            WaitForSingleObject(ready.Get(), INFINITE);
        }
        PostThreadMessageA(id, WM_QUIT, 0, 0);
        WaitForSingleObject(started.Get(), INFINITE);
        return false;
    }
    thread = std::move(started);
    threadId = id;
    return true;
}

// Under control.
void StopThread() {
    if (!thread) return;
    PostThreadMessageA(threadId.load(), WM_QUIT, 0, 0);
    WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
    threadId = 0;
}

// The hook gone at the process's exit, whoever forgot it.
struct StopAtExit {
    ~StopAtExit() { KeyboardHook::Stop(); }
} stopAtExit;

}  // namespace

bool KeyboardHook::Attach(KeyHookClient& client) {
    const std::lock_guard<std::mutex> lock(control);
    if (std::find(attached.begin(), attached.end(), &client) != attached.end()) return true;
    const auto free = std::find(attached.begin(), attached.end(), nullptr);
    if (free == attached.end()) return false;
    if (!thread && !StartThread()) return false;
    *free = &client;
    HandClients();
    return true;
}

void KeyboardHook::Detach(KeyHookClient& client) {
    const std::lock_guard<std::mutex> lock(control);
    const auto found = std::find(attached.begin(), attached.end(), &client);
    if (found == attached.end()) return;
    // The rest close up: the hook thread stops at the first empty place.
    std::copy(found + 1, attached.end(), found);
    attached.back() = nullptr;
    if (attached.front()) {
        HandClients();
    } else {
        StopThread();
    }
}

void KeyboardHook::Stop() {
    const std::lock_guard<std::mutex> lock(control);
    attached.fill(nullptr);
    StopThread();
}

void KeyboardHook::SetWatch(KeyHookWatch* to) { watch.store(to, std::memory_order_release); }

DWORD KeyboardHook::ThreadId() { return threadId.load(); }

bool KeyboardHook::Reinstall() {
    const HHOOK fresh = SetHook();
    if (!fresh) return false;
    if (hook) UnhookWindowsHookEx(hook);
    hook = fresh;
    return true;
}

void KeyboardHook::Remove() {
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
}

std::uint32_t KeyboardHook::LastInputTime() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    GetLastInputInfo(&info);
    return info.dwTime;
}

}  // namespace telvo::base
