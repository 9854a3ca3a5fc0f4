#include "keys/KeyRecorder.h"

#include <algorithm>
#include <array>

#include "keys/KeyNotation.h"

namespace telvo::keys {

namespace {

constexpr std::uint8_t ShiftKey = 16, CtrlKey = 17, AltKey = 18, WindowsKey = 91;
constexpr KeyCode NoKeyCode = 0;
constexpr std::uint16_t NoKey = 0xFFFF;
constexpr std::uint8_t ShiftStateShift = 1;

// The generic modifier of a modifier key (left and right ones included; both
// Windows keys as the left one), or 0.
std::uint8_t ModifierOf(std::uint8_t virtualKey) {
    switch (virtualKey) {
    case 16: case 160: case 161: return ShiftKey;
    case 17: case 162: case 163: return CtrlKey;
    case 18: case 164: case 165: return AltKey;
    case 91: case 92: return WindowsKey;
    default: return 0;
    }
}

// The internal key code of the token that types a key, or NoKeyCode.
KeyCode TokenKeyCode(std::uint8_t virtualKey) {
    switch (virtualKey) {
    case 8: case 9: case 13: case 27: return virtualKey;  // Backspace, Tab, Enter, Esc
    case 36: return KeyCodeHome;
    case 35: return 241;  // End
    case 38: return 242;  // Up
    case 40: return 243;  // Down
    case 37: return 244;  // Left
    case 39: return 245;  // Right
    case 33: return 246;  // Page Up
    case 34: return 247;  // Page Down
    case 45: return 248;  // Insert
    case 46: return 249;  // Delete
    case 0x5D: return KeyCodeApps;
    case 0xAF: return KeyCodeVolumeUp;
    case 0xAE: return KeyCodeVolumeDown;
    case 0xAD: return KeyCodeVolumeMute;
    case 0xB3: return KeyCodeMediaPlayPause;
    case 0xB2: return KeyCodeMediaStop;
    case 0xB0: return KeyCodeMediaNextTrack;
    case 0xB1: return KeyCodeMediaPreviousTrack;
    case 0xA6: return KeyCodeBrowserBack;
    case 0xA7: return KeyCodeBrowserForward;
    case 0xA8: return KeyCodeBrowserRefresh;
    case 0x2C: return KeyCodePrintScreen;
    // Pause, and the same key with Ctrl, which Windows calls Cancel (Break).
    case 0x13: case 0x03: return KeyCodePause;
    default:
        if (virtualKey >= 112 && virtualKey <= 123) return static_cast<KeyCode>(KeyCodeF1 + (virtualKey - 112));  // F1..F12
        if (virtualKey >= 124 && virtualKey <= 135) return static_cast<KeyCode>(KeyCodeF13 + (virtualKey - 124));  // F13..F24
        return NoKeyCode;
    }
}

// The press step of a modifier; its release is the next code.
KeyCode PressCode(std::uint8_t modifier) {
    switch (modifier) {
    case ShiftKey: return KeyCodeShiftDown;
    case CtrlKey: return KeyCodeCtrlDown;
    case AltKey: return KeyCodeAltDown;
    default: return KeyCodeWindowsDown;
    }
}

bool Printable(std::string_view ansi) {
    if (ansi.empty()) return false;
    const auto first = static_cast<unsigned char>(ansi.front());
    return first >= 32 && first != 127;
}

}  // namespace

KeyRecorder::KeyRecorder(KeyboardLayoutPort& layout) : layout_(layout) {}

void KeyRecorder::Clear() {
    units_.clear();
    held_.clear();
    notation_.clear();
    note_ = RecordingNote::None;
    pendingKey_ = -1;
    pendingDead_ = false;
}

bool KeyRecorder::Held(std::uint8_t modifier) const {
    return std::any_of(held_.begin(), held_.end(), [&](const HeldModifier& m) { return m.VirtualKey == modifier; });
}

// Under these a character stands for its key, as the synthesiser types it.
bool KeyRecorder::ShortcutModifierHeld() const { return Held(CtrlKey) || Held(AltKey) || Held(WindowsKey); }

void KeyRecorder::KeyDown(std::uint8_t virtualKey) {
    ResolvePendingKey();
    if (const std::uint8_t modifier = ModifierOf(virtualKey)) {
        // A held modifier repeats: only its first press counts.
        if (!Held(modifier)) held_.push_back({modifier, false});
        return;
    }
    note_ = RecordingNote::None;
    if (const KeyCode keyCode = TokenKeyCode(virtualKey)) {
        WriteWithHeldModifiers({{UnitKind::Key, keyCode}});
        return;
    }
    // A character key: what it typed, if anything, comes next.
    pendingKey_ = virtualKey;
    pendingDead_ = false;
}

void KeyRecorder::KeyUp(std::uint8_t virtualKey) {
    ResolvePendingKey();
    const std::uint8_t modifier = ModifierOf(virtualKey);
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const HeldModifier& m) { return m.VirtualKey == modifier; });
    if (modifier == 0 || found == held_.end()) return;
    // The Windows key alone does something (the Start menu): it is a key of
    // its own, with the modifiers held around it.
    if (modifier == WindowsKey && !found->Written) WriteWithHeldModifiers({});
    EndHold(modifier);
}

void KeyRecorder::ReleaseMissed(std::uint8_t virtualKey) {
    ResolvePendingKey();
    if (const std::uint8_t modifier = ModifierOf(virtualKey)) EndHold(modifier);
}

// Ends a modifier's hold: its release token if its press was written.
void KeyRecorder::EndHold(std::uint8_t modifier) {
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const HeldModifier& m) { return m.VirtualKey == modifier; });
    if (found == held_.end()) return;
    const bool written = found->Written;
    held_.erase(found);
    if (written) Append({{UnitKind::Key, static_cast<KeyCode>(PressCode(modifier) + 1)}});
}

void KeyRecorder::ReleaseHeld() {
    ResolvePendingKey();
    while (!held_.empty()) EndHold(held_.back().VirtualKey);
}

void KeyRecorder::DeadKey() { pendingDead_ = pendingKey_ >= 0; }

void KeyRecorder::Character(std::string_view ansi) {
    if (pendingKey_ < 0) {
        // Text that came without a key of its own (an input method): as text.
        if (Printable(ansi) && !ShortcutModifierHeld()) AppendText(ansi);
        return;
    }
    const auto key = static_cast<std::uint8_t>(pendingKey_);
    pendingKey_ = -1;
    pendingDead_ = false;
    // AltGr is Ctrl and Alt together: a character it types is text, unless
    // the Windows key is held too.
    const bool altGrCharacter = Held(CtrlKey) && Held(AltKey) && !Held(WindowsKey) && Printable(ansi);
    if (ShortcutModifierHeld() && !altGrCharacter) {
        if (!PressKey(key)) note_ = RecordingNote::KeyNotRecordable;
        return;
    }
    if (!Printable(ansi)) {
        note_ = RecordingNote::KeyNotRecordable;
        return;
    }
    if (!altGrCharacter && Held(ShiftKey) && ShiftNeedsTokens(key, ansi) && PressKey(key)) return;
    AppendText(ansi);
}

void KeyRecorder::AppendText(std::string_view ansi) {
    std::vector<Unit> text;
    for (const char c : ansi) text.push_back({UnitKind::Text, static_cast<unsigned char>(c)});
    Append(text);
}

// A character typed with Shift held is text when the synthesiser adds Shift to
// it by itself. The key needs Shift tokens instead when it types the same
// character without Shift (Shift+Space), and under a Shift that tokens hold
// already, where the synthesiser adds nothing and a key written as its plain
// character types with whatever the tokens hold. A character the layout
// composed (after a dead key) stays text.
bool KeyRecorder::ShiftNeedsTokens(std::uint8_t virtualKey, std::string_view ansi) {
    if (ansi.size() != 1) return false;
    const std::uint16_t key = layout_.KeyForCharacter(static_cast<std::uint8_t>(ansi.front()));
    if (key == virtualKey) return true;
    const bool shiftWritten = std::any_of(held_.begin(), held_.end(),
                                          [](const HeldModifier& m) { return m.VirtualKey == ShiftKey && m.Written; });
    return shiftWritten && key == (ShiftStateShift << 8 | virtualKey);
}

void KeyRecorder::ResolvePendingKey() {
    if (pendingKey_ < 0) return;
    const auto key = static_cast<std::uint8_t>(pendingKey_);
    pendingKey_ = -1;
    if (pendingDead_) {
        // Its character comes with the next key press.
        pendingDead_ = false;
        return;
    }
    // A key that typed nothing: with Ctrl, Alt or the Windows key it is a
    // combination (Ctrl+1), otherwise there is nothing to write for it.
    if (!ShortcutModifierHeld() || !PressKey(key)) note_ = RecordingNote::KeyNotRecordable;
}

// A key pressed with modifiers: their press tokens and the key's plain
// character, which the synthesiser types as that key, with nothing added,
// while tokens hold the modifiers. False, and nothing written, when the
// layout has no plain character that types back as this key; true when it
// was written or left out with a note.
bool KeyRecorder::PressKey(std::uint8_t virtualKey) {
    std::uint8_t plain = layout_.PlainCharacterOfKey(virtualKey);
    if (plain >= 'A' && plain <= 'Z') plain = static_cast<std::uint8_t>(plain - 'A' + 'a');
    if (plain < 32 || plain == 127 || layout_.KeyForCharacter(plain) != virtualKey) return false;
    WriteWithHeldModifiers({{UnitKind::KeyText, plain}});
    return true;
}

// Keys with the modifiers held now: the press tokens of those not written
// yet, then the keys, all or nothing. A modifier counts as written only once
// its press token is in the notation, so that its release token never comes
// without it.
bool KeyRecorder::WriteWithHeldModifiers(const std::vector<Unit>& keys) {
    std::vector<Unit> units;
    for (const HeldModifier& modifier : held_)
        if (!modifier.Written) units.push_back({UnitKind::Key, PressCode(modifier.VirtualKey)});
    units.insert(units.end(), keys.begin(), keys.end());
    if (!Append(units)) return false;
    for (HeldModifier& modifier : held_) modifier.Written = true;
    return true;
}

// Adds units to the recording; false, with the note, and the recording as it
// was when their notation cannot be written.
bool KeyRecorder::Append(const std::vector<Unit>& units) {
    const std::size_t before = units_.size();
    units_.insert(units_.end(), units.begin(), units.end());
    if (Render()) return true;
    const std::vector<Unit> original(units_.begin(), units_.begin() + static_cast<std::ptrdiff_t>(before));
    // The text before or in what was added reads as a token, with its own
    // underscores or with those of the tokens around it: write its runs
    // typed with Shift through Shift tokens, those with an underscore first,
    // if the layout allows.
    for (const bool edgeRuns : {false, true})
        if (EscapeTrailingText(before, edgeRuns) && Render()) return true;
    units_ = original;
    note_ = RecordingNote::TextWouldBeToken;
    return false;
}

// Writes the notation of units_ and checks that its expansion gives exactly
// the recorded steps; on a mismatch the notation stays as it was.
bool KeyRecorder::Render() {
    std::string notation;
    ExpandedSequence expected;
    // Whether Shift tokens of the user's hold it down at this point.
    bool shiftDown = false;
    for (std::size_t i = 0; i < units_.size(); ++i) {
        const Unit unit = units_[i];
        if (unit.Kind == UnitKind::Shifted && shiftDown) {
            // The Shift is down already: a release token would let go of it.
            notation += static_cast<char>(unit.Value);
            expected.push_back(TextStep(static_cast<std::uint8_t>(unit.Value)));
            continue;
        }
        switch (unit.Kind) {
        case UnitKind::Key:
            if (unit.Value == KeyCodeShiftDown || unit.Value == KeyCodeShiftDown + 1)
                shiftDown = unit.Value == KeyCodeShiftDown;
            notation += TokenName(unit.Value);
            expected.push_back(KeyCodeStep(unit.Value));
            break;
        case UnitKind::Text:
        case UnitKind::KeyText:
            notation += static_cast<char>(unit.Value);
            expected.push_back(TextStep(static_cast<std::uint8_t>(unit.Value)));
            break;
        case UnitKind::Shifted:
            // A run of them shares one Shift press and release.
            if (i == 0 || units_[i - 1].Kind != UnitKind::Shifted) {
                notation += TokenName(KeyCodeShiftDown);
                expected.push_back(KeyCodeStep(KeyCodeShiftDown));
            }
            notation += static_cast<char>(unit.Value);
            expected.push_back(TextStep(static_cast<std::uint8_t>(unit.Value)));
            if (i + 1 == units_.size() || units_[i + 1].Kind != UnitKind::Shifted) {
                notation += TokenName(KeyCodeShiftDown + 1);
                expected.push_back(KeyCodeStep(KeyCodeShiftDown + 1));
            }
            break;
        }
    }
    if (ExpandKeyTokens(notation) != expected) return false;
    notation_ = std::move(notation);
    return true;
}

// Rewrites the text that ends at what was added (from index `added` on):
// every run of characters typed with Shift alone that holds an underscore
// (or, where the underscores are those of the tokens around the text, as in
// "_SHUP_UP_SHDN_", the runs at its two ends) is written as its keys' plain
// characters between Shift tokens, the keys the user pressed ("_END_" as
// "_SHDN_-end-_SHUP_" on a United States layout).
bool KeyRecorder::EscapeTrailingText(std::size_t added, bool edgeRuns) {
    std::size_t end = units_.size();
    // Past what was added, back over the tokens and keys it wrote, to its text.
    while (end > added && units_[end - 1].Kind != UnitKind::Text) --end;
    std::size_t begin = end;
    while (begin > 0 && units_[begin - 1].Kind == UnitKind::Text) --begin;
    if (begin == end) return false;

    // The plain character of a character typed with Shift alone, or 0.
    auto plainOf = [this](KeyCode value) -> std::uint8_t {
        const auto character = static_cast<std::uint8_t>(value);
        const std::uint16_t key = layout_.KeyForCharacter(character);
        if (key == NoKey || (key >> 8) != ShiftStateShift) return 0;
        const auto virtualKey = static_cast<std::uint8_t>(key & 0xFF);
        std::uint8_t plain = layout_.PlainCharacterOfKey(virtualKey);
        if (plain >= 'A' && plain <= 'Z') plain = static_cast<std::uint8_t>(plain - 'A' + 'a');
        // Typed back as that key only if the layout types the plain
        // character with it and no modifier.
        if (plain == 0 || plain == '_' || layout_.KeyForCharacter(plain) != virtualKey) return 0;
        return plain;
    };

    bool changed = false;
    for (std::size_t run = begin; run < end;) {
        std::size_t runEnd = run;
        bool hasUnderscore = false;
        while (runEnd < end && plainOf(units_[runEnd].Value) != 0) {
            hasUnderscore = hasUnderscore || units_[runEnd].Value == '_';
            ++runEnd;
        }
        if (runEnd == run) {
            ++run;
            continue;
        }
        if (hasUnderscore || (edgeRuns && (run == begin || runEnd == end))) {
            for (std::size_t i = run; i < runEnd; ++i) units_[i] = {UnitKind::Shifted, plainOf(units_[i].Value)};
            changed = true;
        }
        run = runEnd;
    }
    return changed;
}

}  // namespace telvo::keys
