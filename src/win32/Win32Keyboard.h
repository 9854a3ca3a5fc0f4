// The keyboard port over the Win32 keyboard services: VkKeyScanA,
// MapVirtualKeyA (scan codes and plain characters), ToUnicodeEx, GetKeyState, IsDBCSLeadByte, keybd_event,
// SendInput for character events, and the message pump of the calling
// (user-interface) thread, MsgWaitForMultipleObjectsEx for its waits. Every
// event it sends carries keys::OwnKeyMark as its extra information.
#pragma once

#include <array>
#include <cstdint>

#include "keys/KeyboardPort.h"

namespace telvo::win32 {

class Win32Keyboard : public keys::KeyboardPort {
public:
    Win32Keyboard();

    std::uint16_t KeyForCharacter(std::uint8_t character) override;
    std::uint8_t PlainCharacterOfKey(std::uint8_t virtualKey) override;
    std::uint32_t ScanCodeForKey(std::uint8_t virtualKey) override;
    // Asks ToUnicodeEx once per key, Shift and Caps Lock state of a layout and
    // keeps the answer while the thread's layout stays the same (a question
    // costs a millisecond under Wine).
    int CharacterOfKey(std::uint8_t virtualKey, bool shift, bool capsLock) override;
    bool CapsLockOn() override;
    bool IsLeadByte(std::uint8_t byte) override;
    void SendKeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) override;
    void SendCharacterEvent(std::uint8_t character) override;
    bool SendCharacterEvent(std::uint8_t leadByte, std::uint8_t trailByte) override;
    // A WM_QUIT taken from the queue is posted again and ends the pump, so the
    // message loop still sees it.
    void DispatchWaitingMessages() override;
    // Pumps as DispatchWaitingMessages does and sleeps until the next message
    // or the end of the time; a WM_QUIT ends the wait.
    void WaitWhileDispatching(unsigned milliseconds) override;

private:
    static constexpr std::int16_t NotAsked = -3;
    void* layout_ = nullptr;  // the HKL whose answers characters_ holds
    std::array<std::int16_t, 256 * 4> characters_;
};

}  // namespace telvo::win32
