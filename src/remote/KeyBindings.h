// Which of the 35 buttons a key of the keyboard drives: the bindings of
// section [Keys] of remote.ini (a key token or one character per button) and
// the table the keyboard hook decides from. A character names the key that
// types it on the layout in use when the table is built, whatever Shift or
// Caps Lock say.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keys/KeyNotation.h"
#include "keys/KeyboardPort.h"
#include "remote/Buttons.h"

namespace telvo::remote {

// A key as a value of [Keys] names it: a key token (its keys::KeyCode; never
// a modifier token nor _WAIT_) or one character (its 8-bit byte).
struct KeyName {
    bool Character = false;
    std::uint16_t Code = 0;  // the token's KeyCode, or the character's byte
    friend bool operator==(const KeyName&, const KeyName&) = default;
};

// The key a value names, or none: a token of the notation (exact case) other
// than the modifier tokens and _WAIT_, or one printable character (a byte of
// 32 or more other than 127). Anything else names no key.
std::optional<KeyName> ParseKeyName(std::string_view value);
// The value text of a key: "_PLAY_", "f". ParseKeyName gives it back.
std::string FormatKeyName(const KeyName& name);

// A key of the keyboard as the hook sees it.
struct PhysicalKey {
    std::uint8_t VirtualKey = 0;
    bool Extended = false;
    friend bool operator==(const PhysicalKey&, const PhysicalKey&) = default;
};

// One optional key per button, like LircBindings.
class KeyBindings {
public:
    // The key of a button; none for an index of 35 or more.
    const std::optional<KeyName>& operator[](ButtonIndex button) const;
    // Sets or (with none) removes a button's key; an index of 35 or more is
    // ignored.
    void Set(ButtonIndex button, std::optional<KeyName> name);
    // A learned key: binds it to the button and removes it from every other
    // button, so the key moves.
    void Learn(ButtonIndex button, KeyName name);
    bool Empty() const;
    // The buttons that have a key.
    int Count() const;
    friend bool operator==(const KeyBindings&, const KeyBindings&) = default;

private:
    std::array<std::optional<KeyName>, ButtonCount> keys_{};
};

// The virtual key of a token (VK and whether only the extended key counts),
// as the synthesiser sends it; none for a modifier token, _WAIT_ or a code
// that is no token.
struct TokenKey {
    std::uint8_t VirtualKey = 0;
    bool ExtendedOnly = false;  // the navigation keys: the dedicated ones, not the keypad's
};
std::optional<TokenKey> KeyOfToken(keys::KeyCode code);

// What the hook decides from: for every virtual key and extended flag, the
// button it drives (NoButton: not bound). The lower-numbered button wins a
// key bound twice; a navigation token binds only the extended key, every
// other token and a character either. Characters through the layout's
// KeyForCharacter (its low byte; a character no key types binds nothing).
class KeyTable {
public:
    KeyTable() { buttons_.fill(NoButton); }
    static KeyTable Build(const KeyBindings& bindings, keys::KeyboardLayoutPort& layout);
    ButtonIndex ButtonOf(PhysicalKey key) const { return buttons_[Index(key)]; }
    bool Empty() const { return bound_ == 0; }
    // The keys bound (a token that binds either flag counts twice).
    int BoundKeys() const { return bound_; }

    static constexpr std::size_t Size = 512;
    static constexpr std::size_t Index(PhysicalKey key) {
        return static_cast<std::size_t>(key.VirtualKey) * 2 + (key.Extended ? 1 : 0);
    }
    ButtonIndex At(std::size_t index) const { return buttons_[index]; }

private:
    void Bind(PhysicalKey key, ButtonIndex button);

    std::array<ButtonIndex, Size> buttons_{};
    int bound_ = 0;
};

// Virtual keys that are never learned nor taken by a learning: Shift, Ctrl,
// Alt (either side), the Windows keys, Caps Lock, Num Lock, Scroll Lock and
// Escape (which cancels a learning).
bool NeverLearned(std::uint8_t virtualKey);

// The name a pressed key is learned as: its token when one names it, else
// the character it types with no modifier on the layout (lower case for the
// letters A to Z: "f"), when that character names this key again. None for
// the keys NeverLearned names and for keys with no token and no such
// character (the keypad's digits, whose characters name the top row's keys).
std::optional<KeyName> LearnableKeyName(PhysicalKey key, keys::KeyboardLayoutPort& layout);

}  // namespace telvo::remote
