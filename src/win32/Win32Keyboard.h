// The keyboard port over the Win32 keyboard services: VkKeyScanA,
// MapVirtualKeyA, keybd_event, SendInput for character events, and the
// message pump of the calling (user-interface) thread.
#pragma once

#include "keys/KeyboardPort.h"

class Win32Keyboard : public KeyboardPort {
public:
    std::uint16_t KeyForCharacter(std::uint8_t character) override;
    std::uint32_t ScanCodeForKey(std::uint8_t virtualKey) override;
    void SendKeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) override;
    void SendCharacterEvent(std::uint8_t character) override;
    // A WM_QUIT taken from the queue is posted again and ends the pump, so the
    // message loop still sees it.
    void DispatchWaitingMessages() override;
};
