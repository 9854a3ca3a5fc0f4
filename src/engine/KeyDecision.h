// The keyboard hook's whole decision, made on the hook thread for every key
// event: whether a key is taken (neither its press, its repeats nor its
// release reach the program in front) and which presses it makes. An unbound
// key is decided from a table of atomic bytes, with no lock and no call out;
// a bound key's press asks the foreground port (modifiers, the window in
// front, its caption) and the engine's published snapshot. Configuration
// (the table, the repeat rule, learning) comes from the user-interface
// thread and is read without waiting for it.
//
// Holding: a repeat is a press of the held key with no release between.
// The press, then three repeats that press nothing, then a repeat presses
// when at least 1000 div RepeatCount ms passed since the hold's last press
// (the events' times); DisableRepeat gives one press per hold. The release
// or a press of another key ends the hold. Only a bound key (or the key a
// learning took) is ever kept past its event.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "engine/PressSnapshot.h"
#include "remote/Buttons.h"
#include "remote/KeyBindings.h"
#include "remote/KeyHookPort.h"
#include "remote/LircReceiver.h"

namespace telvo::engine {

// Whether a press of button in the window of that caption and program file
// would do anything, by the snapshot and without changing anything: the
// profile follow evaluated for caption and program (only when the caption
// differs from the snapshot's LastCaption, or while the snapshot is
// ByProgram the program from its LastProgram, and there are profiles), then
// the profile's sequence for the button, or a program the application
// table's rule launches. program counts only while the snapshot is
// ByProgram.
bool WouldAct(const PressSnapshot& snapshot, std::string_view caption, std::string_view program,
              remote::ButtonIndex button);

// Repeats of a hold that press nothing after its press.
inline constexpr int KeySwallowedRepeats = 3;

class KeyDecision {
public:
    explicit KeyDecision(const PressSnapshotSlot& snapshots);
    KeyDecision(const KeyDecision&) = delete;
    KeyDecision& operator=(const KeyDecision&) = delete;

    // Hook thread: one key event; true to take it.
    bool OnKey(const remote::HookKeyEvent& event, remote::KeyForegroundPort& front, remote::KeyPressSink& sink);

    // User-interface thread. A new table, in force for the next press (a
    // hold in progress keeps its decision).
    void SetTable(const remote::KeyTable& table);
    void SetRepeatRule(remote::RepeatRule rule);
    // While on, the next press of a key that NeverLearned does not name,
    // with the Receiver window in front and no Ctrl, Alt or Windows key
    // down, is taken with its whole hold and handed to the sink's Learned;
    // learning is then off. Escape and the modifiers pass.
    void SetLearning(bool learning) { learning_.store(learning, std::memory_order_relaxed); }
    bool Learning() const { return learning_.load(std::memory_order_relaxed); }
    bool AnyBound() const { return anyBound_.load(std::memory_order_relaxed); }

    remote::ButtonIndex ButtonOf(remote::PhysicalKey key) const {
        return table_[remote::KeyTable::Index(key)].load(std::memory_order_relaxed);
    }

private:
    struct Hold {
        bool Active = false;
        remote::PhysicalKey Key;
        remote::ButtonIndex Button = remote::NoButton;
        bool Taken = false;
        bool Learned = false;  // a learning's key: taken, presses nothing
        int Repeats = 0;       // repeats so far, counted up to the first that may press
        int Idle = 0;          // repeats taken that pressed nothing
        std::uint32_t LastPressTime = 0;
    };

    bool OnPress(const remote::HookKeyEvent& event, remote::KeyForegroundPort& front, remote::KeyPressSink& sink);
    bool OnRepeat(const remote::HookKeyEvent& event, remote::KeyPressSink& sink);
    bool OnRelease(const remote::HookKeyEvent& event, remote::KeyPressSink& sink);
    // The hold ends: its repeats that pressed nothing are told.
    void EndHold(remote::KeyPressSink& sink);
    bool Decide(remote::ButtonIndex button, remote::KeyForegroundPort& front);
    void StartHold(const remote::HookKeyEvent& event, remote::ButtonIndex button, bool taken, bool learned);

    const PressSnapshotSlot& snapshots_;
    std::array<std::atomic<remote::ButtonIndex>, remote::KeyTable::Size> table_;
    std::atomic<bool> anyBound_{false};
    std::atomic<bool> learning_{false};
    std::atomic<int> repeatCount_{10};
    std::atomic<bool> disableRepeat_{false};

    // Hook thread only.
    Hold hold_;
    // The keys taken at their press and not released since: their release
    // is taken too, also after the hold ended.
    std::bitset<remote::KeyTable::Size> takenDown_;
};

// Notices that Windows removed the hook (it does so, silently, to a hook
// that was too slow) and installs it again: input newer than the hook's
// last call, older than a grace that lets a queued event reach the hook.
// Runs on the hook thread: HookCalled at every call of the hook, Check on a
// timer of that thread every HookWatchdogIntervalMs. Ticks compare across
// their wrap.
inline constexpr std::uint32_t HookWatchdogIntervalMs = 2000;
inline constexpr std::uint32_t HookWatchdogGraceMs = 1000;

class HookWatchdog {
public:
    explicit HookWatchdog(remote::KeyHookPort& port) : port_(port) {}
    // Installs the hook; false when it could not be (then every Check
    // tries again).
    bool Start(std::uint32_t nowTick);
    // The hook was called at nowTick (the system's tick count).
    void HookCalled(std::uint32_t nowTick) { lastCall_ = nowTick; }
    // The timer: true when it installed the hook again.
    bool Check(std::uint32_t nowTick);
    // Removes the hook; Check does nothing until the next Start.
    void Stop();
    bool Installed() const { return installed_; }
    // How many times the hook was installed again.
    int Reinstalls() const { return reinstalls_; }

private:
    remote::KeyHookPort& port_;
    std::uint32_t lastCall_ = 0;
    bool started_ = false;
    bool installed_ = false;
    int reinstalls_ = 0;
};

}  // namespace telvo::engine
