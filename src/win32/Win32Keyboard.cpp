#include "win32/Win32Keyboard.h"

#include <windows.h>

namespace telvo::win32 {

static_assert(keys::KeyEventKeyUp == KEYEVENTF_KEYUP);
static_assert(keys::KeyEventExtended == KEYEVENTF_EXTENDEDKEY);

namespace {

// ToUnicodeEx flag: leave the keyboard state as it is (Windows 10 1607 and
// later; older systems ignore it).
constexpr UINT KeepKeyboardState = 4;

int AskCharacterOfKey(HKL layout, std::uint8_t virtualKey, bool shift, bool capsLock) {
    BYTE keyState[256] = {};
    // The high bit means held down, the low bit toggled on. The state starts empty, so keys really
    // held don't affect the answer.
    if (shift) keyState[VK_SHIFT] = 0x80;
    if (capsLock) keyState[VK_CAPITAL] = 0x01;
    const UINT scanCode = MapVirtualKeyExA(virtualKey, MAPVK_VK_TO_VSC, layout);
    WCHAR units[4] = {};
    const int count = ToUnicodeEx(virtualKey, scanCode, keyState, units, 4, KeepKeyboardState, layout);
    if (count < 0) {
        // Where the flag is ignored the dead key is now pending in the
        // keyboard state; the same key once more types it and clears it.
        ToUnicodeEx(virtualKey, scanCode, keyState, units, 4, KeepKeyboardState, layout);
        return keys::KeyTypesDeadKey;
    }
    // Zero units means no character, two or more a sequence that no single byte can hold.
    if (count != 1) return keys::KeyTypesNoCharacter;
    char bytes[2] = {};
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, 1, bytes, 2, nullptr, &usedDefault);
    if (length != 1 || usedDefault) return keys::KeyTypesNoCharacter;
    // Unsigned, so that byte 0xFD gives 253 and not -3, which the cache would take for NotAsked.
    return static_cast<unsigned char>(bytes[0]);
}

// Press and release of a UTF-16 unit with KEYEVENTF_UNICODE.
void SendUnit(WCHAR unit) {
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = unit;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
        input.ki.dwExtraInfo = keys::OwnKeyMark;
    }
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

}  // namespace

Win32Keyboard::Win32Keyboard() { characters_.fill(NotAsked); }

std::uint16_t Win32Keyboard::KeyForCharacter(std::uint8_t character) {
    // The low byte is the key, the high byte the shift state; 0xFFFF means that no key types it.
    return static_cast<std::uint16_t>(VkKeyScanA(static_cast<CHAR>(character)));
}

std::uint8_t Win32Keyboard::PlainCharacterOfKey(std::uint8_t virtualKey) {
    const UINT character = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_CHAR);
    // Windows marks a dead key in the top bit (Wine does not).
    if ((character & 0x80000000u) != 0 || character > 0xFF) return 0;
    return static_cast<std::uint8_t>(character);
}

std::uint32_t Win32Keyboard::ScanCodeForKey(std::uint8_t virtualKey) {
    return MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
}

int Win32Keyboard::CharacterOfKey(std::uint8_t virtualKey, bool shift, bool capsLock) {
    const HKL layout = GetKeyboardLayout(0);
    if (layout != layout_) {
        characters_.fill(NotAsked);
        layout_ = layout;
    }
    // Four slots per key: key 0x41 with Shift alone is 65 * 4 + 2 = 262, and the highest index is
    // 1023.
    std::int16_t& answer = characters_[virtualKey * 4u + (shift ? 2u : 0u) + (capsLock ? 1u : 0u)];
    if (answer == NotAsked) answer = static_cast<std::int16_t>(AskCharacterOfKey(layout, virtualKey, shift, capsLock));
    return answer;
}

bool Win32Keyboard::CapsLockOn() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

bool Win32Keyboard::IsLeadByte(std::uint8_t byte) { return IsDBCSLeadByte(byte) != FALSE; }

void Win32Keyboard::SendKeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) {
    keybd_event(virtualKey, scanCode, flags, keys::OwnKeyMark);
}

void Win32Keyboard::SendCharacterEvent(std::uint8_t character) {
    const CHAR ansi = static_cast<CHAR>(character);
    WCHAR unit = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &ansi, 1, &unit, 1) != 1) return;
    SendUnit(unit);
}

bool Win32Keyboard::SendCharacterEvent(std::uint8_t leadByte, std::uint8_t trailByte) {
    const CHAR ansi[2] = {static_cast<CHAR>(leadByte), static_cast<CHAR>(trailByte)};
    WCHAR units[2] = {};
    // An invalid pair fails, and two single-byte characters give two units; either way nothing is
    // sent.
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, 2, units, 2) != 1) return false;
    SendUnit(units[0]);
    return true;
}

namespace {

// Handles every waiting message. False when it took WM_QUIT from the queue:
// posted again for the message loop, and nothing after it is handled.
bool DispatchUntilEmpty() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

std::int64_t NowMicroseconds() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart / frequency * 1000000 + counter.QuadPart % frequency * 1000000 / frequency;
}

}  // namespace

void Win32Keyboard::DispatchWaitingMessages() { DispatchUntilEmpty(); }

void Win32Keyboard::WaitWhileDispatching(unsigned milliseconds) {
    // Timed by the performance counter: the tick count may lag by a tick and
    // end the wait early.
    const std::int64_t end = NowMicroseconds() + static_cast<std::int64_t>(milliseconds) * 1000;
    while (DispatchUntilEmpty()) {
        const std::int64_t left = end - NowMicroseconds();
        if (left <= 0) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>((left + 999) / 1000), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}  // namespace telvo::win32
