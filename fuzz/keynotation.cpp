// ExpandKeyTokens and SendKeySequence on arbitrary bytes. The expansion must
// give back the input when every key step is written as its token again, agree
// with the slow transcription on short inputs, and the synthesiser must send
// every step with at most four events and one yield each (a double-byte
// character being one step of two bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "keys/KeyNotation.h"
#include "keys/Sendkey2.h"
#include "support/SlowExpandKeyTokens.h"

namespace {

// Answers that cover every class of VkKeyScanA result (plain, Shift, AltGr,
// Ctrl, no key at all), keys that type their character, another one, none, or
// are dead, Caps Lock either way, lead bytes and pairs that form no character.
class ScriptedKeyboard : public KeyboardPort {
public:
    explicit ScriptedKeyboard(bool capsLock) : capsLock_(capsLock) {}
    std::uint16_t KeyForCharacter(std::uint8_t character) override {
        static const std::uint16_t shiftStates[] = {0x000, 0x100, 0x600, 0x200, 0x400, 0x700, 0x800};
        if (character % 11 == 0) return 0xFFFF;
        return static_cast<std::uint16_t>(shiftStates[character % 7] | character);
    }
    std::uint32_t ScanCodeForKey(std::uint8_t virtualKey) override { return virtualKey * 3u; }
    int CharacterOfKey(std::uint8_t virtualKey, bool shift, bool capsLock) override {
        switch ((virtualKey + (shift ? 3 : 0) + (capsLock ? 1 : 0)) % 5) {
        case 0: return KeyTypesDeadKey;
        case 1: return KeyTypesNoCharacter;
        case 2: return virtualKey ^ 1;
        default: return virtualKey;
        }
    }
    bool CapsLockOn() override { return capsLock_; }
    bool IsLeadByte(std::uint8_t byte) override { return byte % 5 == 0; }
    void SendKeyEvent(std::uint8_t, std::uint8_t, std::uint32_t flags) override {
        if (flags != 0 && flags != KeyEventKeyUp) std::abort();
        ++events;
    }
    void SendCharacterEvent(std::uint8_t) override { ++events; }
    bool SendCharacterEvent(std::uint8_t, std::uint8_t trailByte) override {
        if (trailByte % 3 == 0) return false;
        ++events;
        return true;
    }
    void DispatchWaitingMessages() override { ++yields; }
    std::size_t events = 0;
    std::size_t yields = 0;

private:
    bool capsLock_;
};

std::string_view TokenName(std::uint8_t keyCode) {
    for (const KeyToken& token : KeyTokens)
        if (token.KeyCode == keyCode) return token.Name;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view keySequence(reinterpret_cast<const char*>(data), size);
    const ExpandedSequence expanded = ExpandKeyTokens(keySequence);

    std::string written;
    for (const KeyStep step : expanded) {
        if (step.Kind == KeyStepKind::Key)
            written += TokenName(step.Value);
        else
            written += static_cast<char>(step.Value);
    }
    if (written != keySequence) std::abort();
    if (size <= 512 && expanded != SlowExpandKeyTokens(keySequence)) std::abort();

    // Every step sends something and yields once, except a lead byte without
    // a trail byte, which sends nothing; a pair is one step.
    for (const bool capsLock : {false, true}) {
        ScriptedKeyboard keyboard(capsLock);
        SendKeySequence(keyboard, expanded);
        if (keyboard.yields > expanded.size() || keyboard.events > 4 * keyboard.yields) std::abort();
        std::size_t leadBytes = 0;
        for (const KeyStep step : expanded)
            if (step.Kind == KeyStepKind::Text && step.Value >= 0x80 && keyboard.IsLeadByte(step.Value)) ++leadBytes;
        if (keyboard.yields + leadBytes < expanded.size()) std::abort();
    }
    return 0;
}
