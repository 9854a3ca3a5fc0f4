#include "keys/Sendkey2.h"

namespace {

constexpr std::uint8_t ShiftStateCtrlOrAlt = 2 | 4;
constexpr std::uint8_t NoVirtualKey = 0xFF;

// Press and release of one key, wrapped in the automatic Shift if asked.
void TypeKey(KeyboardPort& keyboard, std::uint8_t virtualKey, bool withShift) {
    const auto scanCode = static_cast<std::uint8_t>(keyboard.ScanCodeForKey(virtualKey));
    if (withShift) keyboard.SendKeyEvent(AutomaticShiftKey, AutomaticShiftScanCode, 0);
    keyboard.SendKeyEvent(virtualKey, scanCode, 0);
    keyboard.SendKeyEvent(virtualKey, scanCode, KeyEventKeyUp);
    if (withShift) keyboard.SendKeyEvent(AutomaticShiftKey, AutomaticShiftScanCode, KeyEventKeyUp);
}

// A key step, by the value of its internal key code.
void SendKeyCode(KeyboardPort& keyboard, std::uint8_t keyCode, bool& ModifierHeld) {
    if (keyCode >= KeyCodeShiftDown) {
        const int modifierStep = keyCode - KeyCodeShiftDown;
        const std::uint8_t virtualKey = ModifierKeys[modifierStep / 2];
        const bool press = modifierStep % 2 == 0;
        ModifierHeld = press;
        const auto scanCode = static_cast<std::uint8_t>(keyboard.ScanCodeForKey(virtualKey));
        keyboard.SendKeyEvent(virtualKey, scanCode, ModifierEventFlags[press ? 1 : 0]);
    } else if (keyCode >= KeyCodeHome) {
        TypeKey(keyboard, NavigationKeys[keyCode - KeyCodeHome], false);
    } else if (keyCode >= KeyCodeF1) {
        TypeKey(keyboard, static_cast<std::uint8_t>(keyCode - 116), false);
    } else if (keyCode < 32) {
        TypeKey(keyboard, keyCode, false);
    } else {
        // No token makes these values; a character as the layout types it.
        const std::uint16_t key = keyboard.KeyForCharacter(keyCode);
        TypeKey(keyboard, static_cast<std::uint8_t>(key & 0xFF), !ModifierHeld && (key >> 8) != 0);
    }
}

// A character of the user's text. Control bytes go out as the virtual key of
// the same number. Other characters go through the layout; those it types
// only with Ctrl or Alt (AltGr), and those it cannot type at all, are sent as
// the character itself, since Shift would type a different one.
void SendCharacter(KeyboardPort& keyboard, std::uint8_t character, bool ModifierHeld) {
    if (character < 32) {
        TypeKey(keyboard, character, false);
        return;
    }
    const std::uint16_t key = keyboard.KeyForCharacter(character);
    const auto virtualKey = static_cast<std::uint8_t>(key & 0xFF);
    const auto shiftState = static_cast<std::uint8_t>(key >> 8);
    if (virtualKey == NoVirtualKey || ((shiftState & ShiftStateCtrlOrAlt) != 0 && !ModifierHeld)) {
        keyboard.SendCharacterEvent(character);
        return;
    }
    // While a modifier step holds a modifier down, the plain key goes out.
    TypeKey(keyboard, virtualKey, !ModifierHeld && shiftState != 0);
}

}  // namespace

void SendKeySequence(KeyboardPort& keyboard, ExpandedSequence sequence) {
    // One flag for all three modifiers: it follows the last modifier step.
    bool ModifierHeld = false;
    for (const KeyStep step : sequence) {
        if (step.Kind == KeyStepKind::Key)
            SendKeyCode(keyboard, step.Value, ModifierHeld);
        else
            SendCharacter(keyboard, step.Value, ModifierHeld);
        keyboard.DispatchWaitingMessages();
    }
}
