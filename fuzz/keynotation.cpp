// ExpandKeyTokens and SendKeySequence on arbitrary bytes. The expansion must
// give back the input when every key step is written as its token again, agree
// with the slow transcription on short inputs, and the synthesiser must send
// every step with at most four events and one yield each (a double-byte
// character being one step of two bytes).
//
// The same bytes, read as a user's key presses on a United States layout,
// are recorded; the recording, expanded and typed by the fake keyboard, must
// press the same keys with the same modifiers down, give the same characters,
// and leave no modifier down. Typed back with Caps Lock on, it must give the
// same characters and the same presses of every key but the letter keys
// pressed without Ctrl, Alt or the Windows key, which may go out with Shift
// the other way or as their characters. The Windows key is a modifier like
// Ctrl and Alt, and pressed and released alone a key of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "keys/KeyNotation.h"
#include "keys/KeyRecorder.h"
#include "keys/Sendkey2.h"
#include "support/FakeKeyboard.h"
#include "support/SlowExpandKeyTokens.h"

using namespace telvo::keys;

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
    std::uint8_t PlainCharacterOfKey(std::uint8_t virtualKey) override { return virtualKey; }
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
        if ((flags & ~(KeyEventKeyUp | KeyEventExtended)) != 0) std::abort();
        ++events;
    }
    void SendCharacterEvent(std::uint8_t) override { ++events; }
    bool SendCharacterEvent(std::uint8_t, std::uint8_t trailByte) override {
        if (trailByte % 3 == 0) return false;
        ++events;
        return true;
    }
    void DispatchWaitingMessages() override { ++yields; }
    void WaitWhileDispatching(unsigned) override { ++yields; }
    std::size_t events = 0;
    std::size_t yields = 0;

private:
    bool capsLock_;
};

std::string_view TokenOf(KeyCode keyCode) {
    const std::string_view name = TokenName(keyCode);
    if (name.empty()) std::abort();
    return name;
}

// One press of a key that is not a modifier (or of the Windows key alone),
// with the modifiers down then.
struct Press {
    std::uint8_t Key;
    bool Shift, Ctrl, Alt, Win;
    bool operator==(const Press&) const = default;
};

constexpr std::uint8_t ShiftKey = 16, CtrlKey = 17, AltKey = 18, WindowsKey = 91;

// Keys of a United States keyboard: those that type a character, those the
// notation has tokens for, and some it cannot write (Caps Lock, Num Lock, the
// keypad's 5 without Num Lock, Browser Home).
constexpr std::uint8_t CharacterKeys[] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T',
    'U', 'V', 'W', 'X', 'Y', 'Z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ' ',
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
constexpr std::uint8_t TokenKeys[] = {
    8,    9,    13,   27,   112,  113,  114,  115,  116,  117,  118,  119,  120,  121,  122,  123,  33,   34,
    35,   36,   37,   38,   39,   40,   45,   46,
    // Apps, volume, media, browser keys, Print Screen, Pause, F13 to F24.
    0x5D, 0xAF, 0xAE, 0xAD, 0xB3, 0xB2, 0xB0, 0xB1, 0xA6, 0xA7, 0xA8, 0x2C, 0x13, 0x7C, 0x7D, 0x7E, 0x7F, 0x80,
    0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87};
constexpr std::uint8_t UnwritableKeys[] = {20, 0x90, 12, 0xAC};

// What a window learns of a key pressed with these modifiers on a United
// States layout: the character WM_CHAR (or WM_SYSCHAR) brings, if any.
std::string CharactersOf(FakeKeyboard& layout, std::uint8_t key, bool shift, bool ctrl, bool alt, bool capsLock = false) {
    if (ctrl && alt) return {};  // no AltGr on this layout
    if (ctrl) {
        if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key - 'A' + 1));
        switch (key) {
        case 0xDB: return "\x1b";
        case 0xDC: return "\x1c";
        case 0xDD: return "\x1d";
        case ' ': return " ";
        case 13: return "\n";
        case 8: return "\x7f";
        case '2': return shift ? std::string(1, '\0') : std::string();
        case '6': return shift ? "\x1e" : "";
        case 0xBD: return shift ? "\x1f" : "";
        default: return {};
        }
    }
    switch (key) {
    case 8: case 9: case 13: case 27: return std::string(1, static_cast<char>(key));
    default: break;
    }
    const int character = layout.CharacterOfKey(key, shift, capsLock);
    return character > 0 ? std::string(1, static_cast<char>(character)) : std::string();
}

bool Writable(std::uint8_t key) {
    for (const std::uint8_t unwritable : UnwritableKeys)
        if (key == unwritable) return false;
    return true;
}

// The user: presses and releases keys, the recorder learns of them as a window
// would, and the presses and characters are noted.
class User {
public:
    explicit User(KeyRecorder& recorder) : recorder_(recorder) {}

    // Shift, Ctrl, Alt (generic or left key) or the Windows key (left or
    // right), pressed (again: it repeats) or let go.
    void Modifier(int which, bool press, bool leftKey) {
        const std::uint8_t key = which == 3 ? (leftKey ? 91 : 92)
                                 : leftKey  ? static_cast<std::uint8_t>(160 + 2 * which)
                                            : static_cast<std::uint8_t>(16 + which);
        if (press) {
            if (which == 3 && !down_[3]) windowsKeyUsed_ = false;
            down_[which] = true;
            recorder_.KeyDown(key);
        } else if (down_[which]) {
            down_[which] = false;
            recorder_.KeyUp(key);
            // Alone, the Windows key is a key of its own.
            if (which == 3 && !windowsKeyUsed_) Presses.push_back({WindowsKey, down_[0], down_[1], down_[2], false});
        }
    }
    void KeyDown(std::uint8_t key) {
        recorder_.KeyDown(key);
        // The Windows key changes no character.
        const std::string characters = CharactersOf(layout_, key, down_[0], down_[1], down_[2]);
        if (!characters.empty()) recorder_.Character(characters);
        if (Writable(key)) {
            Presses.push_back({key, down_[0], down_[1], down_[2], down_[3]});
            Characters += characters;
            windowsKeyUsed_ = true;
        }
    }
    void KeyUp(std::uint8_t key) { recorder_.KeyUp(key); }
    void ReleaseModifiers() {
        for (int which = 0; which < 4; ++which) Modifier(which, false, false);
    }

    std::vector<Press> Presses;
    std::string Characters;

private:
    KeyRecorder& recorder_;
    FakeKeyboard layout_;
    bool down_[4] = {};
    bool windowsKeyUsed_ = false;  // a key was recorded while the Windows key was down
};

// Plays the user's script: one byte each for a modifier pressed or released,
// a key tapped, a key pressed and held (again: it repeats), the oldest held
// key released.
void PlayUser(User& user, KeyRecorder& recorder, const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Characters = sizeof CharacterKeys, Tokens = sizeof TokenKeys, Unwritable = sizeof UnwritableKeys;
    std::vector<std::uint8_t> held;
    for (std::size_t at = 0; at < size; ++at) {
        const std::uint8_t byte = data[at];
        std::size_t op = byte;
        if (op < 16) {
            user.Modifier(static_cast<int>((op >> 1) & 3), op % 2 == 0, (op & 8) != 0);
            continue;
        }
        op -= 16;
        std::uint8_t key = 0;
        bool hold = false;
        if (op < Characters) {
            key = CharacterKeys[op];
        } else if ((op -= Characters) < Tokens) {
            key = TokenKeys[op];
        } else if ((op -= Tokens) < Unwritable) {
            key = UnwritableKeys[op];
        } else if ((op -= Unwritable) < Characters) {
            key = CharacterKeys[op];
            hold = true;
        } else if (op % 4 != 0) {
            key = CharacterKeys[op % Characters];
        } else {
            if (!held.empty()) {
                user.KeyUp(held.front());
                held.erase(held.begin());
            }
            continue;
        }
        user.KeyDown(key);
        if (hold) {
            held.push_back(key);
            continue;
        }
        user.KeyUp(key);
        // Left out, and the recorder says so.
        if (!Writable(key) && recorder.LastNote() != RecordingNote::KeyNotRecordable) std::abort();
    }
    for (const std::uint8_t key : held) user.KeyUp(key);
}

// What typing the recording back does, as a United States layout makes of
// the keyboard's events.
struct TypedBack {
    std::vector<Press> Presses;
    std::string Characters;
    bool ModifierLeftDown = false;
};

TypedBack TypeBack(const std::string& notation, bool capsLock) {
    FakeKeyboard keyboard;
    keyboard.CapsLock = capsLock;
    SendKeySequence(keyboard, ExpandKeyTokens(notation));
    TypedBack typed;
    bool down[4] = {};
    bool windowsKeyUsed = false;
    for (const std::string& event : keyboard.Events) {
        const std::size_t blank = event.find(' ');
        const std::string kind = event.substr(0, blank);
        if (kind == "yield" || kind == "wait") continue;
        const int value = std::atoi(event.c_str() + blank + 1);
        if (kind == "char") {
            typed.Characters += static_cast<char>(value);
            continue;
        }
        const auto key = static_cast<std::uint8_t>(value);
        if (key >= ShiftKey && key <= AltKey) {
            down[key - ShiftKey] = kind == "down";
        } else if (key == WindowsKey) {
            if (kind == "down") {
                windowsKeyUsed = false;
            } else if (down[3] && !windowsKeyUsed) {
                typed.Presses.push_back({WindowsKey, down[0], down[1], down[2], false});
            }
            down[3] = kind == "down";
        } else if (kind == "down") {
            typed.Presses.push_back({key, down[0], down[1], down[2], down[3]});
            windowsKeyUsed = true;
            // Under Ctrl, Alt or the Windows key the keys are a shortcut,
            // compared as presses; their character is taken as with Caps
            // Lock off, as the user's.
            const bool shortcut = down[1] || down[2] || down[3];
            typed.Characters += CharactersOf(keyboard, key, down[0], down[1], down[2], capsLock && !shortcut);
        }
    }
    typed.ModifierLeftDown = down[0] || down[1] || down[2] || down[3];
    return typed;
}

void CheckRecording(const std::uint8_t* data, std::size_t size) {
    FakeKeyboard layout;
    KeyRecorder recorder(layout);
    User user(recorder);
    PlayUser(user, recorder, data, size);
    // OK clicked with modifiers still down, or every key let go first.
    if (size % 2 == 0) {
        recorder.ReleaseHeld();
    } else {
        user.ReleaseModifiers();
    }
    for (const bool capsLock : {false, true}) {
        TypedBack typed = TypeBack(recorder.Notation(), capsLock);
        std::vector<Press> pressed = user.Presses;
        if (capsLock) {
            const auto letterAlone = [](const Press& press) {
                return press.Key >= 'A' && press.Key <= 'Z' && !press.Ctrl && !press.Alt && !press.Win;
            };
            std::erase_if(typed.Presses, letterAlone);
            std::erase_if(pressed, letterAlone);
        }
        if (typed.Presses != pressed || typed.Characters != user.Characters || typed.ModifierLeftDown) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view keySequence(reinterpret_cast<const char*>(data), size);
    const ExpandedSequence expanded = ExpandKeyTokens(keySequence);

    std::string written;
    for (const KeyStep step : expanded) {
        if (step.Kind == KeyStepKind::Key)
            written += TokenOf(step.Value);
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

    CheckRecording(data, size);
    return 0;
}
