// A keyboard that answers at once and sends nothing, for benchmarks and
// fuzzers: characters below 128 need Shift, the others have no key, and every
// key types the character of its own number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "keys/KeyboardPort.h"

using namespace telvo::keys;

class NullKeyboard : public KeyboardPort {
public:
    std::uint16_t KeyForCharacter(std::uint8_t character) override {
        return character < 128 ? static_cast<std::uint16_t>(0x100 | character) : 0xFFFF;
    }
    std::uint8_t PlainCharacterOfKey(std::uint8_t virtualKey) override { return virtualKey; }
    std::uint32_t ScanCodeForKey(std::uint8_t virtualKey) override { return virtualKey; }
    int CharacterOfKey(std::uint8_t virtualKey, bool, bool) override { return virtualKey; }
    bool CapsLockOn() override { return false; }
    bool IsLeadByte(std::uint8_t) override { return false; }
    void SendKeyEvent(std::uint8_t virtualKey, std::uint8_t, std::uint32_t) override { events += virtualKey; }
    void SendCharacterEvent(std::uint8_t character) override { events += character; }
    bool SendCharacterEvent(std::uint8_t leadByte, std::uint8_t trailByte) override {
        events += leadByte + trailByte;
        return true;
    }
    void DispatchWaitingMessages() override { ++yields; }
    void WaitWhileDispatching(unsigned) override { ++yields; }
    std::size_t events = 0;
    std::size_t yields = 0;
};
