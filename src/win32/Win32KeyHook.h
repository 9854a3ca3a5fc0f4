// The keyboard receiver's side of the program's keyboard hook
// (base::KeyboardHook): each hooked event as a remote::HookKeyEvent, the
// window in front as the hook thread may read it (never sending a message),
// the outcome posted to the user-interface thread, and the hook's port for
// its watchdog.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "base/KeyboardHook.h"
#include "engine/KeyDecision.h"
#include "remote/KeyHookPort.h"
#include "win32/Win32Desktop.h"

namespace telvo::win32 {

// The event as the core sees it: OwnKey when its extra information is
// keys::OwnKeyMark (typed by this program).
remote::HookKeyEvent ToHookKeyEvent(const base::HookedKey& key);

// Decides each key for the keyboard receiver (the shape of KeyDecision's
// OnKey): true takes it. Called on the hook thread; never waits.
class KeyHookDecider {
public:
    virtual bool OnKey(const remote::HookKeyEvent& event, remote::KeyForegroundPort& front,
                       remote::KeyPressSink& sink) = 0;

protected:
    ~KeyHookDecider() = default;
};

// The window in front: GetForegroundWindow, its process by
// GetWindowThreadProcessId, its caption by InternalGetWindowText (which sends
// no message, so a window of this program's busy user-interface thread never
// holds the hook up) in ANSI as GetWindowTextA gives it, its program file as
// the desktop reads it (kept per window); the modifiers by GetAsyncKeyState.
class Win32KeyForeground final : public remote::KeyForegroundPort {
public:
    // The Receiver window, or null while there is none; from any thread.
    void SetReceiverWindow(HWND window) { receiver_.store(window); }

    bool ModifierDown() override;
    Front WhatIsInFront() override;
    // Valid until the next call.
    std::string_view Caption() override;
    std::string_view ProgramName() override;

private:
    std::atomic<HWND> receiver_{nullptr};
    char caption_[80] = {};
    ForegroundProgramCache program_;
};

// Hands presses and learned keys from the hook thread to the thread that
// made it, through a hidden message-only window there: posted, never
// waiting; the functions run on that thread. onError runs inside the catch
// block of an exception that one of them threw. Stop the hook that posts to
// it before it goes.
class Win32KeyPressSink final : public remote::KeyPressSink {
public:
    Win32KeyPressSink(std::function<void(remote::ButtonIndex)> pressed,
                      std::function<void(remote::PhysicalKey)> learned, std::function<void()> onError = {});
    ~Win32KeyPressSink() override;

    void Pressed(remote::ButtonIndex button) override;
    void Learned(remote::PhysicalKey key) override;
    void HeldWithoutPress(remote::ButtonIndex button, int repeats) override;

    // Where HeldWithoutPress arrives on this thread; set before the hook
    // starts.
    void SetHeld(std::function<void(remote::ButtonIndex, int)> held);

private:
    class Window;
    std::unique_ptr<Window> window_;
};

// The hook for the watchdog, on the hook thread (base::KeyboardHook).
class Win32KeyHookPort final : public remote::KeyHookPort {
public:
    bool Install() override { return base::KeyboardHook::Reinstall(); }
    void Remove() override { base::KeyboardHook::Remove(); }
    std::uint32_t LastInputTime() override { return base::KeyboardHook::LastInputTime(); }
};

// The watchdog of the hook (engine::HookWatchdog) on the hook thread: the
// hook's calls and the thread's timer, with the system's tick count. Windows
// removes a hook that answered too slowly without a word; input newer than
// the hook's last call puts a new one in.
class Win32KeyHookWatch final : public base::KeyHookWatch, private remote::KeyHookPort {
public:
    Win32KeyHookWatch() : watchdog_(*this) {}
    // From the user-interface thread, before the hook is attached: the next
    // check starts watching the hook that Attach put in.
    void Restart() { restart_.store(true); }
    // How many times the hook was put in again (on the hook thread).
    int Reinstalls() const { return watchdog_.Reinstalls(); }

    void HookCalled() override;
    void Check() override;

private:
    bool Install() override;
    void Remove() override { base::KeyboardHook::Remove(); }
    std::uint32_t LastInputTime() override { return base::KeyboardHook::LastInputTime(); }

    engine::HookWatchdog watchdog_;
    std::atomic<bool> restart_{false};
    bool attached_ = false;  // the hook that Attach installed is the one in
};

// The keyboard receiver's client of the hook: while started, every hooked
// event goes to the decider with the window in front and the sink, and the
// watchdog keeps the hook in.
class Win32KeyHook final : private base::KeyHookClient {
public:
    Win32KeyHook(KeyHookDecider& decider, remote::KeyPressSink& sink) : decider_(decider), sink_(sink) {}
    ~Win32KeyHook() {
        Stop();
        base::KeyboardHook::SetWatch(nullptr);
    }
    Win32KeyHook(const Win32KeyHook&) = delete;
    Win32KeyHook& operator=(const Win32KeyHook&) = delete;

    // On the user-interface thread. Start returns once the hook is in; false
    // when it could not be installed.
    bool Start();
    void Stop();
    bool Started() const { return started_; }

    Win32KeyForeground& Foreground() { return front_; }

private:
    bool OnKey(const base::HookedKey& key) override;

    KeyHookDecider& decider_;
    remote::KeyPressSink& sink_;
    Win32KeyForeground front_;
    Win32KeyHookWatch watch_;
    bool started_ = false;
};

}  // namespace telvo::win32
