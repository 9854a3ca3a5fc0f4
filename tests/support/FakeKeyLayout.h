// The keyboard layout a recording reads, with the values of a United States
// layout: VkKeyScanA by character, and the character each key types with no
// modifier (MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR): capitals for the letters).
#pragma once

#include <array>
#include <cstdint>

#include "keys/KeyRecorder.h"
#include "support/FakeKeyboard.h"

class FakeKeyLayout : public KeyLayout {
public:
    FakeKeyLayout() : Layout(FakeKeyboard::UnitedStatesLayout()) {}

    std::array<std::uint16_t, 256> Layout;

    std::uint16_t KeyForCharacter(std::uint8_t character) override { return Layout[character]; }
    std::uint8_t PlainCharacterOfKey(std::uint8_t virtualKey) override {
        for (int c = 32; c < 127; ++c) {
            if (Layout[c] == virtualKey) return static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        return 0;
    }
};
