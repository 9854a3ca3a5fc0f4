// A keyboard that answers with the values of a United States layout and
// records every event and every yield, for tests of the synthesiser and of
// what calls it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "keys/KeyboardPort.h"

using namespace telvo::keys;

class FakeKeyboard : public KeyboardPort {
public:
    FakeKeyboard() : Layout(UnitedStatesLayout()), ScanCodes(UnitedStatesScanCodes()) {
        Typed.fill(KeyTypesNoCharacter);
        for (int character = 32; character < 256; ++character)
            if (Layout[character] < 0x200) Typed[Layout[character]] = character;
        Typed[256 + ' '] = ' ';  // Shift with Space types a space too
    }

    // VkKeyScanA answers by character; tests may change entries (SetKey
    // changes both directions).
    std::array<std::uint16_t, 256> Layout;
    // What each key types: index virtual key + 256 with Shift, value as
    // CharacterOfKey answers without Caps Lock. Caps Lock acts as Shift on the
    // letter keys 65 to 90.
    std::array<int, 512> Typed;
    // MapVirtualKeyA(vk, 0) answers by virtual key.
    std::array<std::uint8_t, 256> ScanCodes;
    bool CapsLock = false;
    // Lead bytes of a double-byte code page; none by default. A pair forms a
    // character when its trail byte is 0x40 or more.
    std::array<bool, 256> LeadBytes{};
    // What happened, in order: "down 65 30", "up 65 30", "down 91 91 ext",
    // "char 228", "char 147 250", "yield", "wait 100".
    std::vector<std::string> Events;
    // Runs inside each yield, after "yield" is recorded.
    std::function<void()> OnYield;

    // The key (virtual key, 0x100 for Shift) types the character.
    void SetKey(std::uint8_t character, std::uint16_t key) {
        Layout[character] = key;
        if (key < 0x200) Typed[key] = character;
    }
    void SetDeadKey(std::uint16_t key) { Typed[key] = KeyTypesDeadKey; }

    // The letters (in lower case) and digits whose keys went down so far.
    std::string PressedLettersAndDigits() const {
        std::string text;
        for (const std::string& event : Events) {
            if (event.rfind("down ", 0) != 0) continue;
            const int key = std::stoi(event.substr(5));
            if (key >= 'A' && key <= 'Z') text += static_cast<char>(key - 'A' + 'a');
            if (key >= '0' && key <= '9') text += static_cast<char>(key);
        }
        return text;
    }

    std::uint16_t KeyForCharacter(std::uint8_t character) override { return Layout[character]; }
    // What the key types without Shift, capitals for the letter keys.
    std::uint8_t PlainCharacterOfKey(std::uint8_t virtualKey) override {
        const int character = Typed[virtualKey];
        if (character <= 0) return 0;
        return static_cast<std::uint8_t>(character >= 'a' && character <= 'z' ? character - 32 : character);
    }
    std::uint32_t ScanCodeForKey(std::uint8_t virtualKey) override { return ScanCodes[virtualKey]; }
    int CharacterOfKey(std::uint8_t virtualKey, bool shift, bool capsLock) override {
        const bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
        return Typed[virtualKey + ((shift != (capsLock && letter)) ? 256 : 0)];
    }
    bool CapsLockOn() override { return CapsLock; }
    bool IsLeadByte(std::uint8_t byte) override { return LeadBytes[byte]; }
    void SendKeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) override {
        const char* kind = (flags & KeyEventKeyUp) != 0 ? "up" : "down";
        std::string event = std::string(kind) + " " + std::to_string(virtualKey) + " " + std::to_string(scanCode);
        if ((flags & KeyEventExtended) != 0) event += " ext";
        if ((flags & ~(KeyEventKeyUp | KeyEventExtended)) != 0) event += " flags " + std::to_string(flags);
        Events.push_back(event);
    }
    void SendCharacterEvent(std::uint8_t character) override {
        Events.push_back("char " + std::to_string(character));
    }
    bool SendCharacterEvent(std::uint8_t leadByte, std::uint8_t trailByte) override {
        if (trailByte < 0x40) return false;
        Events.push_back("char " + std::to_string(leadByte) + " " + std::to_string(trailByte));
        return true;
    }
    void DispatchWaitingMessages() override {
        Events.push_back("yield");
        if (OnYield) OnYield();
    }
    // Takes no time: recorded as "wait 100", then runs OnYield as a yield does.
    void WaitWhileDispatching(unsigned milliseconds) override {
        Events.push_back("wait " + std::to_string(milliseconds));
        if (OnYield) OnYield();
    }

    static std::array<std::uint16_t, 256> UnitedStatesLayout() {
        std::array<std::uint16_t, 256> layout;
        layout.fill(0xFFFF);
        const char* unshifted = "`1234567890-=[]\\;',./";
        const char* shifted = "~!@#$%^&*()_+{}|:\"<>?";
        const std::uint8_t keys[] = {0xC0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
                                     0xBD, 0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF};
        for (int i = 0; unshifted[i] != 0; ++i) {
            layout[static_cast<std::uint8_t>(unshifted[i])] = keys[i];
            layout[static_cast<std::uint8_t>(shifted[i])] = static_cast<std::uint16_t>(0x100 | keys[i]);
        }
        for (int letter = 'A'; letter <= 'Z'; ++letter) {
            layout[letter] = static_cast<std::uint16_t>(0x100 | letter);
            layout[letter + 32] = static_cast<std::uint16_t>(letter);
        }
        layout[' '] = 0x20;
        layout[8] = 0x08;
        layout[9] = 0x09;
        layout[13] = 0x0D;
        layout[27] = 0x1B;
        layout[127] = 0x0208;  // Ctrl+Backspace
        return layout;
    }

    static std::array<std::uint8_t, 256> UnitedStatesScanCodes() {
        std::array<std::uint8_t, 256> scan{};
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const std::uint8_t letterScan[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        for (int i = 0; letters[i] != 0; ++i) scan[static_cast<std::uint8_t>(letters[i])] = letterScan[i];
        for (int digit = 1; digit <= 9; ++digit) scan['0' + digit] = static_cast<std::uint8_t>(digit + 1);
        scan['0'] = 0x0B;
        const std::uint8_t keys[][2] = {
            {8, 0x0E},    {9, 0x0F},    {13, 0x1C},   {16, 0x2A},   {17, 0x1D},   {18, 0x38},
            {27, 0x01},   {32, 0x39},   {33, 0x49},   {34, 0x51},   {35, 0x4F},   {36, 0x47},
            {37, 0x4B},   {38, 0x48},   {39, 0x4D},   {40, 0x50},   {45, 0x52},   {46, 0x53},
            {0xBA, 0x27}, {0xBB, 0x0D}, {0xBC, 0x33}, {0xBD, 0x0C}, {0xBE, 0x34}, {0xBF, 0x35},
            {0xC0, 0x29}, {0xDB, 0x1A}, {0xDC, 0x2B}, {0xDD, 0x1B}, {0xDE, 0x28},
        };
        for (const auto& key : keys) scan[key[0]] = key[1];
        for (int f = 0; f < 10; ++f) scan[112 + f] = static_cast<std::uint8_t>(0x3B + f);  // F1..F10
        scan[122] = 0x57;  // F11
        scan[123] = 0x58;  // F12
        return scan;
    }
};
