#include "keys/KeyRecorder.h"

#include <algorithm>
#include <array>

#include "keys/KeyNotation.h"

namespace telvo::keys {

namespace {

constexpr std::uint8_t ShiftKey = 16, CtrlKey = 17, AltKey = 18;
constexpr std::uint8_t NoKeyCode = 0;
constexpr std::uint16_t NoKey = 0xFFFF;
constexpr std::uint8_t ShiftStateShift = 1;

// The generic modifier of a modifier key (left and right ones included), or 0.
std::uint8_t ModifierOf(std::uint8_t virtualKey) {
    switch (virtualKey) {
    case 16: case 160: case 161: return ShiftKey;
    case 17: case 162: case 163: return CtrlKey;
    case 18: case 164: case 165: return AltKey;
    default: return 0;
    }
}

// The internal key code of the token that types a key, or NoKeyCode.
std::uint8_t TokenKeyCode(std::uint8_t virtualKey) {
    switch (virtualKey) {
    case 8: case 9: case 13: case 27: return virtualKey;  // Backspace, Tab, Enter, Esc
    case 36: return 240;  // Home
    case 35: return 241;  // End
    case 38: return 242;  // Up
    case 40: return 243;  // Down
    case 37: return 244;  // Left
    case 39: return 245;  // Right
    case 33: return 246;  // Page Up
    case 34: return 247;  // Page Down
    case 45: return 248;  // Insert
    case 46: return 249;  // Delete
    default:
        if (virtualKey >= 112 && virtualKey <= 123) return static_cast<std::uint8_t>(virtualKey + 116);  // F1..F12
        return NoKeyCode;
    }
}

// The press step of a modifier; its release is the next code.
std::uint8_t PressCode(std::uint8_t modifier) {
    return static_cast<std::uint8_t>(KeyCodeShiftDown + 2 * (modifier - ShiftKey));
}

std::string_view TokenName(std::uint8_t keyCode) {
    for (const KeyToken& token : KeyTokens)
        if (token.KeyCode == keyCode) return token.Name;
    return {};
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

bool KeyRecorder::CtrlOrAltHeld() const { return Held(CtrlKey) || Held(AltKey); }

void KeyRecorder::KeyDown(std::uint8_t virtualKey) {
    ResolvePendingKey();
    if (const std::uint8_t modifier = ModifierOf(virtualKey)) {
        // A held modifier repeats: only its first press counts.
        if (!Held(modifier)) held_.push_back({modifier, false});
        return;
    }
    note_ = RecordingNote::None;
    if (const std::uint8_t keyCode = TokenKeyCode(virtualKey)) {
        WriteHeldModifiers();
        Append({{UnitKind::Key, keyCode}});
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
    const bool written = found->Written;
    held_.erase(found);
    if (written) Append({{UnitKind::Key, static_cast<std::uint8_t>(PressCode(modifier) + 1)}});
}

void KeyRecorder::ReleaseHeld() {
    while (!held_.empty()) KeyUp(held_.back().VirtualKey);
}

void KeyRecorder::DeadKey() { pendingDead_ = pendingKey_ >= 0; }

void KeyRecorder::Character(std::string_view ansi) {
    if (pendingKey_ < 0) {
        // Text that came without a key of its own (an input method): as text.
        if (Printable(ansi) && !CtrlOrAltHeld()) AppendText(ansi);
        return;
    }
    const auto key = static_cast<std::uint8_t>(pendingKey_);
    pendingKey_ = -1;
    pendingDead_ = false;
    // AltGr is Ctrl and Alt together: a character it types is text.
    const bool altGrCharacter = Held(CtrlKey) && Held(AltKey) && Printable(ansi);
    if (CtrlOrAltHeld() && !altGrCharacter) {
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
    for (const char c : ansi) text.push_back({UnitKind::Text, static_cast<std::uint8_t>(c)});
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
    // A key that typed nothing: with Ctrl or Alt it is a combination (Ctrl+1),
    // otherwise there is nothing to write for it.
    if (!CtrlOrAltHeld() || !PressKey(key)) note_ = RecordingNote::KeyNotRecordable;
}

// A key pressed with modifiers: their press tokens and the key's plain
// character, which the synthesiser types as that key, with nothing added,
// while tokens hold the modifiers. False, and nothing written, when the
// layout has no plain character that types back as this key.
bool KeyRecorder::PressKey(std::uint8_t virtualKey) {
    std::uint8_t plain = layout_.PlainCharacterOfKey(virtualKey);
    if (plain >= 'A' && plain <= 'Z') plain = static_cast<std::uint8_t>(plain - 'A' + 'a');
    if (plain < 32 || plain == 127 || layout_.KeyForCharacter(plain) != virtualKey) return false;
    WriteHeldModifiers();
    Append({{UnitKind::KeyText, plain}});
    return true;
}

void KeyRecorder::WriteHeldModifiers() {
    std::vector<Unit> presses;
    for (HeldModifier& modifier : held_) {
        if (modifier.Written) continue;
        presses.push_back({UnitKind::Key, PressCode(modifier.VirtualKey)});
        modifier.Written = true;
    }
    if (!presses.empty()) Append(presses);
}

void KeyRecorder::Append(const std::vector<Unit>& units) {
    const std::size_t before = units_.size();
    units_.insert(units_.end(), units.begin(), units.end());
    if (Render()) return;
    // The text before or in what was added reads as a token: write its
    // underscores through Shift tokens, if the layout allows.
    if (EscapeTrailingText(before) && Render()) return;
    units_.resize(before);
    note_ = RecordingNote::TextWouldBeToken;
    Render();
}

// Writes the notation of units_ and checks that its expansion gives exactly
// the recorded steps; on a mismatch the notation stays as it was.
bool KeyRecorder::Render() {
    std::string notation;
    ExpandedSequence expected;
    for (std::size_t i = 0; i < units_.size(); ++i) {
        const Unit unit = units_[i];
        switch (unit.Kind) {
        case UnitKind::Key:
            notation += TokenName(unit.Value);
            expected.push_back(KeyCodeStep(unit.Value));
            break;
        case UnitKind::Text:
        case UnitKind::KeyText:
            notation += static_cast<char>(unit.Value);
            expected.push_back(TextStep(unit.Value));
            break;
        case UnitKind::Shifted:
            // A run of them shares one Shift press and release.
            if (i == 0 || units_[i - 1].Kind != UnitKind::Shifted) {
                notation += TokenName(KeyCodeShiftDown);
                expected.push_back(KeyCodeStep(KeyCodeShiftDown));
            }
            notation += static_cast<char>(unit.Value);
            expected.push_back(TextStep(unit.Value));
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
// every run of characters typed with Shift alone that holds an underscore is
// written as its keys' plain characters between Shift tokens, the keys the
// user pressed ("_END_" as "_SHDN_-end-_SHUP_" on a United States layout).
bool KeyRecorder::EscapeTrailingText(std::size_t added) {
    std::size_t end = units_.size();
    // Past what was added, back over any tokens it wrote, to its text.
    while (end > added && units_[end - 1].Kind == UnitKind::Key) --end;
    std::size_t begin = end;
    while (begin > 0 && units_[begin - 1].Kind == UnitKind::Text) --begin;
    if (begin == end) return false;

    // The plain character of a character typed with Shift alone, or 0.
    auto plainOf = [this](std::uint8_t character) -> std::uint8_t {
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
        if (hasUnderscore) {
            for (std::size_t i = run; i < runEnd; ++i) units_[i] = {UnitKind::Shifted, plainOf(units_[i].Value)};
            changed = true;
        }
        run = runEnd;
    }
    return changed;
}

}  // namespace telvo::keys
