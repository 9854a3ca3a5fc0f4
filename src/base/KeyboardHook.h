// The program's one low-level keyboard hook, on a thread of its own.
//
// The hook sees every key the user types, so it must never make one wait:
// it runs on a thread that does nothing else (raised to
// THREAD_PRIORITY_HIGHEST, its own message loop and exception barrier), never
// on the user-interface thread, which types long sequences, shows modal
// dialogs and saves files. The thread and the hook exist only while at least
// one client is attached; the last Detach (and Stop, on every way out) removes
// the hook and joins the thread, and from then on every key passes.
//
// Every client sees every key event, on the hook thread; the event is kept
// from the system and every window when at least one client takes it. A
// client that throws has not taken it. Nothing of an event is kept here.
#pragma once

#include <windows.h>

#include <cstdint>

namespace telvo::base {

// One event as WH_KEYBOARD_LL gets it.
struct HookedKey {
    std::uint8_t VirtualKey = 0;
    std::uint16_t ScanCode = 0;
    bool Extended = false;       // LLKHF_EXTENDED
    bool Up = false;             // a release (LLKHF_UP)
    bool Injected = false;       // sent by a program (LLKHF_INJECTED)
    bool AltDown = false;        // LLKHF_ALTDOWN (Windows sets it; Wine does not)
    std::uintptr_t ExtraInfo = 0;  // the sender's dwExtraInfo; 0 for a keyboard's
    std::uint32_t Time = 0;      // the event's tick, ms
};

// Decides each key event. Called on the hook thread only, one event at a
// time; must not wait for anything (a lock held for a moment at most).
class KeyHookClient {
public:
    // True keeps the event from the system and every window.
    virtual bool OnKey(const HookedKey& key) = 0;

protected:
    ~KeyHookClient() = default;
};

// What keeps the hook in (Windows removes a hook that answers too slowly,
// without a word). Called on the hook thread: at every call of the hook, and
// every CheckInterval ms from the thread's timer. It reinstalls through
// KeyboardHook::Reinstall.
class KeyHookWatch {
public:
    static constexpr unsigned CheckInterval = 2000;
    virtual void HookCalled() = 0;
    virtual void Check() = 0;

protected:
    ~KeyHookWatch() = default;
};

class KeyboardHook {
public:
    KeyboardHook() = delete;

    // From any thread but the hook's (the user-interface thread). The first
    // client starts the thread and installs the hook, and returns once it is
    // in; false when the thread or the hook could not be had (the client is
    // not attached then). A client attached twice counts once.
    static bool Attach(KeyHookClient& client);
    // After it returns the client is never called again. The last client
    // removes the hook and joins the thread.
    static void Detach(KeyHookClient& client);
    // Detaches every client and stops: on every way out of the program (it
    // also runs at the process's exit).
    static void Stop();

    // The watch of the hook, or none; kept across stops. From any thread but
    // the hook's; the watch must outlive its setting.
    static void SetWatch(KeyHookWatch* watch);

    // The hook thread's id, 0 while there is none.
    static DWORD ThreadId();

    // On the hook thread only (the watch): a new hook put in before the old
    // one is removed, so that no key slips through; false (the old one kept)
    // when Windows refuses it.
    static bool Reinstall();
    // On the hook thread only: the hook taken out (until Reinstall).
    static void Remove();
    // GetLastInputInfo's tick: the last input the system saw.
    static std::uint32_t LastInputTime();
};

}  // namespace telvo::base
