// Port to the system's keyboard services and the message pump of the
// user-interface thread. The Win32 adapter calls VkKeyScanA, MapVirtualKeyA,
// keybd_event and SendInput; tests use a fake that records every event.
#pragma once

#include <cstdint>

// Flags of a key event: a press has none, a release has KeyEventKeyUp (the
// value of KEYEVENTF_KEYUP).
inline constexpr std::uint32_t KeyEventKeyUp = 2;

class KeyboardPort {
public:
    virtual ~KeyboardPort() = default;

    // VkKeyScanA(character): low byte the virtual key that types the character
    // on the current layout, high byte its shift state (1 Shift, 2 Ctrl, 4 Alt);
    // 0xFFFF when no key types it.
    virtual std::uint16_t KeyForCharacter(std::uint8_t character) = 0;
    // MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC): the key's scan code, 0 if none.
    virtual std::uint32_t ScanCodeForKey(std::uint8_t virtualKey) = 0;
    // keybd_event(virtualKey, scanCode, flags, 0): one press or release into the
    // system's input stream.
    virtual void SendKeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) = 0;
    // Press and release of the character itself, whatever the layout: the
    // ANSI byte converted to its UTF-16 unit, sent with KEYEVENTF_UNICODE.
    virtual void SendCharacterEvent(std::uint8_t character) = 0;
    // Handles every message waiting for the user-interface thread and returns
    // when the queue is empty. Handlers run inside this call.
    virtual void DispatchWaitingMessages() = 0;
};
