// Port to the system's keyboard services and the message pump of the
// user-interface thread. The Win32 adapter calls VkKeyScanA, MapVirtualKeyA,
// ToUnicodeEx, GetKeyState, IsDBCSLeadByte, keybd_event, SendInput and
// MsgWaitForMultipleObjectsEx; tests use a fake that records every event.
// Every key and character event it sends carries OwnKeyMark as its extra
// information, by which a keyboard hook tells the program's own keys.
#pragma once

#include <cstdint>

namespace telvo::keys {

// Flags of a key event: a press has none, a release has KeyEventKeyUp (the
// value of KEYEVENTF_KEYUP). A key whose scan code comes after the E0 prefix
// (the Windows key, the media keys) has KeyEventExtended too
// (KEYEVENTF_EXTENDEDKEY).
inline constexpr std::uint32_t KeyEventExtended = 1;
inline constexpr std::uint32_t KeyEventKeyUp = 2;

// The extra information (dwExtraInfo) of every key and character event that
// this program sends: a low-level keyboard hook gets it with the event, so the
// program's own keys are never taken for a remote's. It fits the 32 bits of
// the i686 build's ULONG_PTR; other programs' events carry their own value
// (0 for a keyboard's).
inline constexpr std::uint32_t OwnKeyMark = 0x546C7652;

// What CharacterOfKey answers besides a character: the key is a dead key (it
// types nothing itself and changes the next key's character), or it types no
// single-byte character of the ANSI code page.
inline constexpr int KeyTypesDeadKey = -1;
inline constexpr int KeyTypesNoCharacter = -2;

// What the keyboard layout in use says of characters and keys: the part of
// the port that recording a key sequence asks too.
class KeyboardLayoutPort {
public:
    virtual ~KeyboardLayoutPort() = default;

    // VkKeyScanA(character): low byte the virtual key that types the character
    // on the current layout, high byte its shift state (1 Shift, 2 Ctrl, 4 Alt);
    // 0xFFFF when no key types it.
    virtual std::uint16_t KeyForCharacter(std::uint8_t character) = 0;
    // MapVirtualKeyA(virtualKey, MAPVK_VK_TO_CHAR): the character the key
    // types with no modifier (capitals for the letter keys), 0 when it types
    // none or is a dead key.
    virtual std::uint8_t PlainCharacterOfKey(std::uint8_t virtualKey) = 0;
};

class KeyboardPort : public KeyboardLayoutPort {
public:
    // MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC): the key's scan code, 0 if none.
    virtual std::uint32_t ScanCodeForKey(std::uint8_t virtualKey) = 0;
    // What the key types on the current layout with or without Shift, with
    // Caps Lock on or off and no other modifier: the character's ANSI byte,
    // KeyTypesDeadKey or KeyTypesNoCharacter. Leaves no dead key pending.
    virtual int CharacterOfKey(std::uint8_t virtualKey, bool shift, bool capsLock) = 0;
    // Whether Caps Lock is on (its toggle state as this thread sees it).
    virtual bool CapsLockOn() = 0;
    // Whether the byte starts a double-byte character in the ANSI code page.
    virtual bool IsLeadByte(std::uint8_t byte) = 0;
    // keybd_event(virtualKey, scanCode, flags, OwnKeyMark): one press or
    // release into the system's input stream.
    virtual void SendKeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) = 0;
    // Press and release of the character itself, whatever the layout: the
    // ANSI byte converted to its UTF-16 unit, sent with KEYEVENTF_UNICODE
    // (and OwnKeyMark).
    virtual void SendCharacterEvent(std::uint8_t character) = 0;
    // The same for a double-byte character. Sends nothing and returns false
    // when the two bytes form no character.
    virtual bool SendCharacterEvent(std::uint8_t leadByte, std::uint8_t trailByte) = 0;
    // Handles every message waiting for the user-interface thread and returns
    // when the queue is empty. Handlers run inside this call.
    virtual void DispatchWaitingMessages() = 0;
    // Handles messages as they arrive for the given time, then returns.
    // Returns early when the program's message loop is asked to end.
    virtual void WaitWhileDispatching(unsigned milliseconds) = 0;
};

}  // namespace telvo::keys
