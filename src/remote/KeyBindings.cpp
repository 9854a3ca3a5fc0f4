#include "remote/KeyBindings.h"

#include <algorithm>

#include "keys/Sendkey2.h"

namespace telvo::remote {

namespace {

bool IsKeyToken(keys::KeyCode code) { return code < keys::KeyCodeShiftDown || (code >= keys::KeyCodeApps && code < keys::KeyCodeWait); }

bool IsNameCharacter(std::uint8_t byte) { return byte >= 32 && byte != 127; }

constexpr std::uint16_t NoKeyForCharacter = 0xFFFF;

}  // namespace

std::optional<KeyName> ParseKeyName(std::string_view value) {
    if (value.size() == 1) {
        const auto byte = static_cast<std::uint8_t>(value[0]);
        if (!IsNameCharacter(byte)) return std::nullopt;
        return KeyName{true, byte};
    }
    for (const keys::KeyToken& token : keys::KeyTokens)
        if (token.Name == value) return IsKeyToken(token.Code) ? std::optional<KeyName>(KeyName{false, token.Code}) : std::nullopt;
    return std::nullopt;
}

std::string FormatKeyName(const KeyName& name) {
    if (name.Character) return std::string(1, static_cast<char>(name.Code));
    return std::string(keys::TokenName(name.Code));
}

const std::optional<KeyName>& KeyBindings::operator[](ButtonIndex button) const {
    static const std::optional<KeyName> none;
    return button < ButtonCount ? keys_[button] : none;
}

void KeyBindings::Set(ButtonIndex button, std::optional<KeyName> name) {
    if (button < ButtonCount) keys_[button] = name;
}

void KeyBindings::Learn(ButtonIndex button, KeyName name) {
    if (button >= ButtonCount) return;
    for (std::optional<KeyName>& other : keys_)
        if (other == name) other.reset();
    keys_[button] = name;
}

bool KeyBindings::Empty() const { return Count() == 0; }

int KeyBindings::Count() const {
    return static_cast<int>(std::count_if(keys_.begin(), keys_.end(), [](const auto& key) { return key.has_value(); }));
}

std::optional<TokenKey> KeyOfToken(keys::KeyCode code) {
    if (code == keys::KeyCodeBackspace || code == keys::KeyCodeTab || code == keys::KeyCodeEnter ||
        code == keys::KeyCodeEscape)
        return TokenKey{static_cast<std::uint8_t>(code), false};
    if (code >= keys::KeyCodeF1 && code < keys::KeyCodeHome) return TokenKey{static_cast<std::uint8_t>(code - 116), false};
    if (code >= keys::KeyCodeHome && code < keys::KeyCodeShiftDown)
        return TokenKey{keys::NavigationKeys[code - keys::KeyCodeHome], true};
    if (code >= keys::KeyCodeApps && code < keys::KeyCodeWait)
        return TokenKey{keys::AddedKeys[code - keys::KeyCodeApps].VirtualKey, false};
    return std::nullopt;
}

void KeyTable::Bind(PhysicalKey key, ButtonIndex button) {
    ButtonIndex& entry = buttons_[Index(key)];
    if (entry != NoButton) return;  // a lower button has it
    entry = button;
    ++bound_;
}

KeyTable KeyTable::Build(const KeyBindings& bindings, keys::KeyboardLayoutPort& layout) {
    KeyTable table;
    for (int b = 0; b < ButtonCount; ++b) {
        const auto button = static_cast<ButtonIndex>(b);
        const std::optional<KeyName>& name = bindings[button];
        if (!name) continue;
        if (name->Character) {
            const std::uint16_t key = layout.KeyForCharacter(static_cast<std::uint8_t>(name->Code));
            const auto virtualKey = static_cast<std::uint8_t>(key & 0xFF);
            if (key == NoKeyForCharacter || virtualKey == 0 || virtualKey == 0xFF) continue;
            table.Bind({virtualKey, false}, button);
            table.Bind({virtualKey, true}, button);
        } else if (const std::optional<TokenKey> token = KeyOfToken(name->Code)) {
            table.Bind({token->VirtualKey, true}, button);
            if (!token->ExtendedOnly) table.Bind({token->VirtualKey, false}, button);
        }
    }
    return table;
}

bool NeverLearned(std::uint8_t virtualKey) {
    switch (virtualKey) {
    case 0x10: case 0x11: case 0x12:              // Shift, Ctrl, Alt
    case 0xA0: case 0xA1: case 0xA2: case 0xA3:   // left and right Shift, Ctrl
    case 0xA4: case 0xA5:                         // left and right Alt
    case 0x5B: case 0x5C:                         // the Windows keys
    case 0x14: case 0x90: case 0x91:              // Caps Lock, Num Lock, Scroll Lock
    case 0x1B:                                    // Escape
        return true;
    default:
        return false;
    }
}

std::optional<KeyName> LearnableKeyName(PhysicalKey key, keys::KeyboardLayoutPort& layout) {
    if (NeverLearned(key.VirtualKey) || key.VirtualKey == 0 || key.VirtualKey == 0xFF) return std::nullopt;
    for (const keys::KeyToken& token : keys::KeyTokens) {
        const std::optional<TokenKey> tokenKey = KeyOfToken(token.Code);
        if (tokenKey && tokenKey->VirtualKey == key.VirtualKey && (key.Extended || !tokenKey->ExtendedOnly))
            return KeyName{false, token.Code};
    }
    std::uint8_t character = layout.PlainCharacterOfKey(key.VirtualKey);
    if (!IsNameCharacter(character)) return std::nullopt;
    if (character >= 'A' && character <= 'Z') character = static_cast<std::uint8_t>(character - 'A' + 'a');
    const std::uint16_t back = layout.KeyForCharacter(character);
    if (back == NoKeyForCharacter || (back & 0xFF) != key.VirtualKey) return std::nullopt;
    return KeyName{true, character};
}

}  // namespace telvo::remote
