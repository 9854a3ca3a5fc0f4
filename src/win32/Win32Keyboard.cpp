#include "win32/Win32Keyboard.h"

#include <windows.h>

static_assert(KeyEventKeyUp == KEYEVENTF_KEYUP);

std::uint16_t Win32Keyboard::KeyForCharacter(std::uint8_t character) {
    return static_cast<std::uint16_t>(VkKeyScanA(static_cast<CHAR>(character)));
}

std::uint32_t Win32Keyboard::ScanCodeForKey(std::uint8_t virtualKey) {
    return MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
}

void Win32Keyboard::SendKeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) {
    keybd_event(virtualKey, scanCode, flags, 0);
}

void Win32Keyboard::SendCharacterEvent(std::uint8_t character) {
    const CHAR ansi = static_cast<CHAR>(character);
    WCHAR unit = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &ansi, 1, &unit, 1) != 1) return;
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = unit;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

void Win32Keyboard::DispatchWaitingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
