// Recording a key sequence: the keys a user presses, turned into the notation
// that types them back (the inverse of the expansion). Fed with what a
// window learns of each key (a key going down or up, the character the
// layout made of a press, a dead key), it keeps the notation recorded so far:
// characters as text, keys that type no character as their tokens, and Ctrl,
// Alt, Shift and the Windows key held around other keys as press and release
// tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keys/KeyNotation.h"
#include "keys/KeyboardPort.h"

namespace telvo::keys {

// Why the most recent key was not recorded.
enum class RecordingNote : std::uint8_t {
    None,
    KeyNotRecordable,  // Caps Lock, Num Lock, keys that type nothing, characters the code page lacks
    TextWouldBeToken,  // characters that the notation would read as a token
};

class KeyRecorder {
public:
    explicit KeyRecorder(KeyboardLayoutPort& layout);

    // A key went down (each repeat of a held key too) or up, by its virtual
    // key; the left and right modifier keys count as their generic ones, and
    // either Windows key as the left one. The Windows key pressed and
    // released with no other key between is recorded as a key of its own
    // (alone it opens the Start menu); Ctrl, Alt and Shift alone write
    // nothing.
    void KeyDown(std::uint8_t virtualKey);
    void KeyUp(std::uint8_t virtualKey);
    // A key found up whose release never came (it was let go while another
    // window was in front, or the system took it, as Win+L does): a
    // modifier's hold ends as ReleaseHeld ends it.
    void ReleaseMissed(std::uint8_t virtualKey);
    // The character the last key press typed, after any dead key, as ANSI
    // text (two bytes for a double-byte character; empty for a character the
    // ANSI code page does not have).
    void Character(std::string_view ansi);
    // The last key press was a dead key: its character comes with the next.
    void DeadKey();

    // Lets go of every modifier still held, as if released in the reverse
    // order of their presses: a recording taken while the user still holds
    // one ends with its release, so typing it back leaves nothing down. A
    // modifier whose press was not written yet is forgotten, the Windows key
    // too.
    void ReleaseHeld();

    const std::string& Notation() const { return notation_; }
    RecordingNote LastNote() const { return note_; }
    // Starts over: nothing recorded, no key held.
    void Clear();

private:
    // One recorded element: a token's key; a character of text; the plain
    // character of a key pressed with Ctrl or Alt (never rewritten); or a
    // character written as its key's plain character with Shift held by
    // tokens (how an underscore is written where it would end a token).
    enum class UnitKind : std::uint8_t { Key, Text, KeyText, Shifted };
    struct Unit {
        UnitKind Kind;
        KeyCode Value;  // key code, or character
    };
    struct HeldModifier {
        std::uint8_t VirtualKey;  // 16, 17, 18 or 91 (the Windows key)
        bool Written;             // its press token is in the notation
    };

    void ResolvePendingKey();
    bool PressKey(std::uint8_t virtualKey);
    void AppendText(std::string_view ansi);
    bool ShiftNeedsTokens(std::uint8_t virtualKey, std::string_view ansi);
    bool WriteWithHeldModifiers(const std::vector<Unit>& keys);
    void EndHold(std::uint8_t modifier);
    bool ShortcutModifierHeld() const;
    bool Held(std::uint8_t modifier) const;
    bool Append(const std::vector<Unit>& units);
    bool Render();
    bool EscapeTrailingText(std::size_t from, bool edgeRuns);

    KeyboardLayoutPort& layout_;
    std::vector<Unit> units_;
    std::vector<HeldModifier> held_;
    std::string notation_;
    RecordingNote note_ = RecordingNote::None;
    int pendingKey_ = -1;  // a key pressed whose character has not come yet
    bool pendingDead_ = false;
};

}  // namespace telvo::keys
