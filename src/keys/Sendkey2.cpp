#include "keys/Sendkey2.h"

#include <array>
#include <utility>

namespace telvo::keys {

namespace {

constexpr std::uint8_t ShiftStateCtrlOrAlt = 2 | 4;
constexpr std::uint8_t NoVirtualKey = 0xFF;
// Bits of HeldModifiers: one per entry of ModifierKeys, then the Windows key.
constexpr std::uint8_t HeldShift = 1;
constexpr std::uint8_t HeldAlt = 4;
constexpr int WindowsModifier = 3;
constexpr std::uint8_t HeldWindows = 1 << WindowsModifier;
// An unassigned virtual key: pressed under the Windows key or Alt, it types
// nothing and keeps their release from acting alone.
constexpr std::uint8_t MaskKey = 0xE8;
// The modifiers under which a character is a shortcut.
constexpr std::uint8_t HeldShortcutModifiers = 2 | HeldAlt | HeldWindows;

// What one call keeps besides its position in the steps.
struct CallState {
    // One flag for all four modifiers: it follows the last modifier step.
    bool ModifierHeld = false;
    // The modifiers that this call's own steps hold down (bits above).
    std::uint8_t HeldModifiers = 0;
    // Caps Lock as the call found it. The call never changes it, so it is as
    // the user left it whenever the typing stops, even if the program is ended
    // in the middle of a sequence.
    bool CapsLock = false;
    // How each character goes out while the sequence holds no modifier,
    // worked out at its first occurrence in the call (see PlanCharacter).
    std::array<std::uint16_t, 256> Plans{};
};

// A character's plan: a key, with or without the automatic Shift, or the
// character event. Zero means not worked out yet.
enum : std::uint16_t {
    PlannedKey = 0x100,  // with the virtual key in the low byte
    PlannedShift = 0x200,
    PlannedCharacterEvent = 0x400,
};

// Press and release of one key, wrapped in the automatic Shift if asked.
void TypeKey(KeyboardPort& keyboard, std::uint8_t virtualKey, bool withShift) {
    const auto scanCode = static_cast<std::uint8_t>(keyboard.ScanCodeForKey(virtualKey));
    if (withShift) keyboard.SendKeyEvent(AutomaticShiftKey, AutomaticShiftScanCode, 0);
    keyboard.SendKeyEvent(virtualKey, scanCode, 0);
    keyboard.SendKeyEvent(virtualKey, scanCode, KeyEventKeyUp);
    if (withShift) keyboard.SendKeyEvent(AutomaticShiftKey, AutomaticShiftScanCode, KeyEventKeyUp);
}

// Press and release of a key with its own scan code and extended flag.
void TypeKeyboardKey(KeyboardPort& keyboard, KeyboardKey key) {
    const std::uint32_t extended = key.Extended ? KeyEventExtended : 0;
    keyboard.SendKeyEvent(key.VirtualKey, key.ScanCode, extended);
    keyboard.SendKeyEvent(key.VirtualKey, key.ScanCode, extended | KeyEventKeyUp);
}

// A modifier step follows ModifierHeld and the modifiers that the call holds.
void HoldModifier(CallState& state, int modifier, bool press) {
    state.ModifierHeld = press;
    if (press)
        state.HeldModifiers = static_cast<std::uint8_t>(state.HeldModifiers | 1 << modifier);
    else
        state.HeldModifiers = static_cast<std::uint8_t>(state.HeldModifiers & ~(1 << modifier));
}

void SendWindowsKeyEvent(KeyboardPort& keyboard, bool press) {
    keyboard.SendKeyEvent(WindowsKey.VirtualKey, WindowsKey.ScanCode, KeyEventExtended | (press ? 0 : KeyEventKeyUp));
}

// A key step, by the value of its internal key code (not a wait).
void SendKeyCode(KeyboardPort& keyboard, KeyCode keyCode, CallState& state) {
    if (keyCode >= KeyCodeWait) {
        // No token makes these values.
    } else if (keyCode >= KeyCodeApps) {
        TypeKeyboardKey(keyboard, AddedKeys[keyCode - KeyCodeApps]);
    } else if (keyCode >= KeyCodeWindowsDown) {
        const bool press = keyCode == KeyCodeWindowsDown;
        HoldModifier(state, WindowsModifier, press);
        SendWindowsKeyEvent(keyboard, press);
    } else if (keyCode >= KeyCodeShiftDown) {
        const int modifierStep = keyCode - KeyCodeShiftDown;
        const int modifier = modifierStep / 2;
        const std::uint8_t virtualKey = ModifierKeys[modifier];
        const bool press = modifierStep % 2 == 0;
        HoldModifier(state, modifier, press);
        const auto scanCode = static_cast<std::uint8_t>(keyboard.ScanCodeForKey(virtualKey));
        keyboard.SendKeyEvent(virtualKey, scanCode, ModifierEventFlags[press ? 1 : 0]);
    } else if (keyCode >= KeyCodeHome) {
        TypeKey(keyboard, NavigationKeys[keyCode - KeyCodeHome], false);
    } else if (keyCode >= KeyCodeF1) {
        TypeKey(keyboard, static_cast<std::uint8_t>(keyCode - 116), false);
    } else if (keyCode < 32) {
        TypeKey(keyboard, static_cast<std::uint8_t>(keyCode), false);
    } else {
        // No token makes these values; a character as the layout types it.
        const std::uint16_t key = keyboard.KeyForCharacter(static_cast<std::uint8_t>(keyCode));
        TypeKey(keyboard, static_cast<std::uint8_t>(key & 0xFF), !state.ModifierHeld && (key >> 8) != 0);
    }
}

// How a character of 32 or more goes out while the sequence holds no
// modifier: through the key the layout names, but only when that key types
// exactly this character now. Not a key that needs Ctrl or Alt (AltGr), where Shift would
// type another one; not a dead key, which would combine with the next
// character; and with Caps Lock on, with Shift given or left out as Caps Lock
// requires. Every other character is sent as the character itself.
std::uint16_t PlanCharacter(KeyboardPort& keyboard, std::uint8_t character, bool capsLock) {
    const std::uint16_t key = keyboard.KeyForCharacter(character);
    const auto virtualKey = static_cast<std::uint8_t>(key & 0xFF);
    const auto shiftState = static_cast<std::uint8_t>(key >> 8);
    if (virtualKey == NoVirtualKey || (shiftState & ShiftStateCtrlOrAlt) != 0) return PlannedCharacterEvent;
    const bool shift = shiftState != 0;
    if (keyboard.CharacterOfKey(virtualKey, shift, capsLock) == character)
        return static_cast<std::uint16_t>(PlannedKey | (shift ? PlannedShift : 0) | virtualKey);
    if (capsLock && keyboard.CharacterOfKey(virtualKey, !shift, true) == character)
        return static_cast<std::uint16_t>(PlannedKey | (shift ? 0 : PlannedShift) | virtualKey);
    return PlannedCharacterEvent;
}

// A character under Ctrl, Alt or the Windows key that the sequence holds is
// a shortcut: the key the layout names, with the automatic Shift only where
// ModifierHeld is false (after a release step), as the byte rules have it,
// and not where the sequence holds Shift already (its release would let go
// of that Shift). Neither Caps Lock nor dead keys count, so
// _CTRLDN__SHDN__SHUP_s_CTRLUP_ is Ctrl+S whatever Caps Lock says. A
// character without a key goes out as itself.
void SendShortcutCharacter(KeyboardPort& keyboard, std::uint8_t character, const CallState& state) {
    const std::uint16_t key = keyboard.KeyForCharacter(character);
    const auto virtualKey = static_cast<std::uint8_t>(key & 0xFF);
    const bool shiftHeld = (state.HeldModifiers & HeldShift) != 0;
    if (virtualKey == NoVirtualKey)
        keyboard.SendCharacterEvent(character);
    else
        TypeKey(keyboard, virtualKey, !state.ModifierHeld && !shiftHeld && (key >> 8) != 0);
}

// A character under a Shift that the sequence holds alone: its key, pressed
// under that Shift with no Shift added or lifted (the sequence's Shift stays
// down until its release step), types the key's shifted character. With Caps
// Lock on, a key that Caps Lock turns to the other case sends that shifted
// character itself instead, so _SHDN_abc_SHUP_ still types "ABC".
void SendCharacterUnderHeldShift(KeyboardPort& keyboard, std::uint8_t character, const CallState& state) {
    const auto virtualKey = static_cast<std::uint8_t>(keyboard.KeyForCharacter(character) & 0xFF);
    if (virtualKey == NoVirtualKey) {
        keyboard.SendCharacterEvent(character);
        return;
    }
    if (state.CapsLock) {
        const int shifted = keyboard.CharacterOfKey(virtualKey, true, false);
        if (shifted > 0 && keyboard.CharacterOfKey(virtualKey, true, true) != shifted) {
            keyboard.SendCharacterEvent(static_cast<std::uint8_t>(shifted));
            return;
        }
    }
    TypeKey(keyboard, virtualKey, false);
}

// A single-byte character of the user's text. Control bytes go out as the
// virtual key of the same number.
void SendCharacter(KeyboardPort& keyboard, std::uint8_t character, CallState& state) {
    if (character < 32) {
        TypeKey(keyboard, character, false);
        return;
    }
    if ((state.HeldModifiers & HeldShortcutModifiers) != 0) {
        SendShortcutCharacter(keyboard, character, state);
        return;
    }
    if (state.HeldModifiers == HeldShift) {
        SendCharacterUnderHeldShift(keyboard, character, state);
        return;
    }
    std::uint16_t& plan = state.Plans[character];
    if (plan == 0) plan = PlanCharacter(keyboard, character, state.CapsLock);
    if (plan == PlannedCharacterEvent)
        keyboard.SendCharacterEvent(character);
    else
        TypeKey(keyboard, static_cast<std::uint8_t>(plan & 0xFF), (plan & PlannedShift) != 0);
}

// Double-byte code pages: lead bytes lie at 0x81 and above in all of them.
bool IsLeadByte(KeyboardPort& keyboard, KeyStep step) {
    return step.Kind == KeyStepKind::Text && step.Value >= 0x80 && keyboard.IsLeadByte(static_cast<std::uint8_t>(step.Value));
}

// Typing that ends early lets go of what the call holds: the Windows key,
// Alt, Ctrl and Shift, with the events of their release steps. The Windows
// key or Alt let go with no key pressed under it would open the Start menu
// or the menu bar of the window in front: an unassigned key goes first.
void ReleaseHeldModifiers(KeyboardPort& keyboard, const CallState& state) {
    if ((state.HeldModifiers & (HeldWindows | HeldAlt)) != 0) {
        keyboard.SendKeyEvent(MaskKey, 0, 0);
        keyboard.SendKeyEvent(MaskKey, 0, KeyEventKeyUp);
    }
    if ((state.HeldModifiers & HeldWindows) != 0) SendWindowsKeyEvent(keyboard, false);
    for (int modifier = static_cast<int>(ModifierKeys.size()) - 1; modifier >= 0; --modifier) {
        if ((state.HeldModifiers & 1 << modifier) == 0) continue;
        const std::uint8_t virtualKey = ModifierKeys[static_cast<std::size_t>(modifier)];
        keyboard.SendKeyEvent(virtualKey, static_cast<std::uint8_t>(keyboard.ScanCodeForKey(virtualKey)), KeyEventKeyUp);
    }
}

}  // namespace

void SendKeySequence(KeyboardPort& keyboard, ExpandedSequence sequence) {
    constexpr bool never = false;
    SendKeySequence(keyboard, std::move(sequence), never);
}

void SendKeySequence(KeyboardPort& keyboard, ExpandedSequence sequence, const bool& ending) {
    if (sequence.empty()) return;
    CallState state;
    state.CapsLock = keyboard.CapsLockOn();
    const std::size_t count = sequence.size();
    for (std::size_t at = 0; at < count; ++at) {
        if (ending) {
            ReleaseHeldModifiers(keyboard, state);
            return;
        }
        const KeyStep step = sequence[at];
        if (step.Kind == KeyStepKind::Key && step.Value == KeyCodeWait) {
            // The messages run while the typing waits; no yield besides.
            keyboard.WaitWhileDispatching(WaitMilliseconds);
            continue;
        }
        if (step.Kind == KeyStepKind::Key) {
            SendKeyCode(keyboard, step.Value, state);
        } else if (IsLeadByte(keyboard, step)) {
            // A double-byte character is one step made of two: the lead byte
            // and the text byte after it. A lead byte without one (at the end,
            // before a key, or with a byte that forms no character with it)
            // types nothing.
            const bool paired = at + 1 < count && sequence[at + 1].Kind == KeyStepKind::Text &&
                                keyboard.SendCharacterEvent(static_cast<std::uint8_t>(step.Value),
                                                            static_cast<std::uint8_t>(sequence[at + 1].Value));
            if (!paired) continue;
            ++at;
        } else {
            SendCharacter(keyboard, static_cast<std::uint8_t>(step.Value), state);
        }
        keyboard.DispatchWaitingMessages();
    }
}

}  // namespace telvo::keys
