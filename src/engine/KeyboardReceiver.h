// Keys of the keyboard as a receiver: remotes that present themselves to
// Windows as a keyboard (media keys, F13 to F24, a Flirc's keys). The
// bindings of [Keys], the table built from them with the layout in use at
// start, and the hook's decision (KeyDecision). The Win32 side runs the hook
// on a thread of its own, installed while NeedsHook, and calls
// Decision().OnKey there; what the hook takes comes back to the
// user-interface thread through its KeyPressSink, whose messages call
// CarryOut and Learned. Everything else here is the user-interface thread's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/KeyDecision.h"
#include "engine/PressSnapshot.h"
#include "keys/KeyboardPort.h"
#include "remote/KeyBindings.h"
#include "remote/LircReceiver.h"
#include "remote/PressSource.h"
#include "remote/Receiver.h"

namespace telvo::engine {

class KeyboardReceiver final : public remote::Receiver {
public:
    KeyboardReceiver(keys::KeyboardLayoutPort& layout, const PressSnapshotSlot& snapshots);
    KeyboardReceiver(const KeyboardReceiver&) = delete;
    KeyboardReceiver& operator=(const KeyboardReceiver&) = delete;

    // Receiver: "Keyboard keys: none bound", "Keyboard keys: 3 bound" (and
    // ", learning", or that the hook is not installed); the tray tip says
    // something only when the hook failed.
    std::string StateLine() const override;
    std::string TipText() const override;

    // The bindings in force; new ones are in force for the next press.
    const remote::KeyBindings& Bindings() const { return bindings_; }
    void SetBindings(remote::KeyBindings bindings);
    // Learning needs the hook: false once it failed, or after Stop.
    bool CanLearn() const { return !stopped_ && !hookFailed_; }
    std::string WhyNotLearn() const;
    // The next key pressed while the Receiver window is in front is learned
    // (learned is called with its name, on this thread) instead of pressed;
    // its whole hold does nothing else. Refused (false) while !CanLearn.
    bool StartLearning(std::function<void(remote::KeyName)> learned);
    void CancelLearning();
    bool Learning() const { return static_cast<bool>(learned_); }

    // The repeat settings of the main window as they are now.
    void SetRepeatRule(remote::RepeatRule rule) { decision_.SetRepeatRule(rule); }

    // Whether the hook is needed: a key bound, a learning, or a learned key
    // whose hold may still go on (until the next SetBindings). Told through
    // OnHookNeededChanged whenever it changes.
    bool NeedsHook() const;
    std::function<void()> OnHookNeededChanged;
    // The Win32 side: the hook could not be installed (or is in again).
    void SetHookFailed(bool failed);
    bool HookFailed() const { return hookFailed_; }

    // The hook thread's decision.
    KeyDecision& Decision() { return decision_; }

    // The sink's messages, on this thread: a taken press, carried out as
    // decided (through OnPresses, the engine's dispatch); the key a learning
    // took (a key with no name waits for the next one).
    void CarryOut(remote::ButtonIndex button);
    void Learned(remote::PhysicalKey key);
    // A taken hold ended with repeats that pressed nothing: told through
    // OnHoldRepeats with the key's name, for the activity log.
    void HeldWithoutPress(remote::ButtonIndex button, int repeats);
    std::function<void(const remote::PressSource&, remote::ButtonIndex, int)> OnHoldRepeats;
    // Each press with its key's name in [Keys] as where it came from.
    std::function<void(std::span<const remote::ButtonIndex>, std::span<const remote::PressSource>)> OnPresses;

    // The program ends: nothing more is bound, learned or carried out.
    void Stop();

private:
    // The layout as it was at the first need of it, asked once per
    // character and key: a character names the key of the layout in use at
    // start, whatever the user switches to later.
    class LayoutAtStart final : public keys::KeyboardLayoutPort {
    public:
        explicit LayoutAtStart(keys::KeyboardLayoutPort& layout) : layout_(layout) {}
        std::uint16_t KeyForCharacter(std::uint8_t character) override;
        std::uint8_t PlainCharacterOfKey(std::uint8_t virtualKey) override;

    private:
        void Take();
        keys::KeyboardLayoutPort& layout_;
        bool taken_ = false;
        std::array<std::uint16_t, 256> keys_{};
        std::array<std::uint8_t, 256> characters_{};
    };

    void HookNeedMayHaveChanged(bool before);

    LayoutAtStart layout_;
    KeyDecision decision_;
    remote::KeyBindings bindings_;
    bool anyKeyBound_ = false;
    std::function<void(remote::KeyName)> learned_;
    bool learnedKeyHeld_ = false;
    bool hookFailed_ = false;
    bool stopped_ = false;
};

}  // namespace telvo::engine
