#include "engine/KeyboardReceiver.h"

#include <utility>

namespace telvo::engine {

void KeyboardReceiver::LayoutAtStart::Take() {
    if (taken_) return;
    taken_ = true;
    for (int i = 0; i < 256; ++i) {
        keys_[static_cast<std::size_t>(i)] = layout_.KeyForCharacter(static_cast<std::uint8_t>(i));
        characters_[static_cast<std::size_t>(i)] = layout_.PlainCharacterOfKey(static_cast<std::uint8_t>(i));
    }
}

std::uint16_t KeyboardReceiver::LayoutAtStart::KeyForCharacter(std::uint8_t character) {
    Take();
    return keys_[character];
}

std::uint8_t KeyboardReceiver::LayoutAtStart::PlainCharacterOfKey(std::uint8_t virtualKey) {
    Take();
    return characters_[virtualKey];
}

KeyboardReceiver::KeyboardReceiver(keys::KeyboardLayoutPort& layout, const PressSnapshotSlot& snapshots)
    : layout_(layout), decision_(snapshots) {}

std::string KeyboardReceiver::StateLine() const {
    const int count = bindings_.Count();
    std::string text = count == 0 ? "Keyboard keys: none bound" : "Keyboard keys: " + std::to_string(count) + " bound";
    if (hookFailed_ && !stopped_ && NeedsHook()) return text + ", the keyboard hook is not installed";
    if (Learning()) text += ", learning";
    return text;
}

std::string KeyboardReceiver::TipText() const {
    return hookFailed_ && !stopped_ && anyKeyBound_ ? "Keys: the keyboard hook is not installed" : std::string();
}

std::string KeyboardReceiver::WhyNotLearn() const {
    if (stopped_ || !hookFailed_) return {};
    return "Keyboard keys are learned through a keyboard hook, which could not be installed.";
}

bool KeyboardReceiver::NeedsHook() const { return !stopped_ && (anyKeyBound_ || Learning() || learnedKeyHeld_); }

void KeyboardReceiver::HookNeedMayHaveChanged(bool before) {
    if (NeedsHook() != before && OnHookNeededChanged) OnHookNeededChanged();
}

void KeyboardReceiver::SetBindings(remote::KeyBindings bindings) {
    if (stopped_) return;
    const bool before = NeedsHook();
    bindings_ = std::move(bindings);
    // A table of no key leaves the layout unasked: a start without [Keys]
    // does nothing more than before.
    const remote::KeyTable table = bindings_.Empty() ? remote::KeyTable() : remote::KeyTable::Build(bindings_, layout_);
    decision_.SetTable(table);
    anyKeyBound_ = !table.Empty();
    learnedKeyHeld_ = false;
    HookNeedMayHaveChanged(before);
}

bool KeyboardReceiver::StartLearning(std::function<void(remote::KeyName)> learned) {
    if (!CanLearn()) return false;
    const bool before = NeedsHook();
    learned_ = learned ? std::move(learned) : [](remote::KeyName) {};
    decision_.SetLearning(true);
    HookNeedMayHaveChanged(before);
    return true;
}

void KeyboardReceiver::CancelLearning() {
    const bool before = NeedsHook();
    decision_.SetLearning(false);
    learned_ = nullptr;
    // The edit that learned a key is over: the hook stays only for bound keys.
    learnedKeyHeld_ = false;
    HookNeedMayHaveChanged(before);
}

void KeyboardReceiver::Learned(remote::PhysicalKey key) {
    if (!learned_) return;  // cancelled after the hook took the key
    const std::optional<remote::KeyName> name = remote::LearnableKeyName(key, layout_);
    if (!name) {
        // A key with no token and no character of its own: the next key.
        decision_.SetLearning(true);
        return;
    }
    const bool before = NeedsHook();
    const std::function<void(remote::KeyName)> told = std::move(learned_);
    learned_ = nullptr;
    learnedKeyHeld_ = true;
    HookNeedMayHaveChanged(before);
    told(*name);
}

void KeyboardReceiver::CarryOut(remote::ButtonIndex button) {
    if (stopped_ || button >= remote::ButtonCount || !OnPresses) return;
    const remote::ButtonIndex presses[] = {button};
    const std::optional<remote::KeyName>& name = bindings_[button];
    const remote::PressSource sources[] = {remote::PressSource::Key(name ? remote::FormatKeyName(*name) : std::string())};
    OnPresses(presses, sources);
}

void KeyboardReceiver::HeldWithoutPress(remote::ButtonIndex button, int repeats) {
    if (stopped_ || button >= remote::ButtonCount || !OnHoldRepeats) return;
    const std::optional<remote::KeyName>& name = bindings_[button];
    OnHoldRepeats(remote::PressSource::Key(name ? remote::FormatKeyName(*name) : std::string()), button, repeats);
}

void KeyboardReceiver::SetHookFailed(bool failed) { hookFailed_ = failed; }

void KeyboardReceiver::Stop() {
    const bool before = NeedsHook();
    decision_.SetLearning(false);
    decision_.SetTable(remote::KeyTable());
    learned_ = nullptr;
    stopped_ = true;
    HookNeedMayHaveChanged(before);
}

}  // namespace telvo::engine
