/*
 * Deadlines are counted with GetTickCount. WaitFor itself only sleeps between looks, while
 * PumpUntil dispatches this thread's messages. WaitForForeground polls FocusOnThreadOf, then gives
 * RoundTrip the full time again, so it can take about twice its limit.
 */
#include "support/Waits.h"

namespace {
constexpr DWORD PollInterval = 10;
}

bool WaitFor(const std::function<bool()>& condition, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(PollInterval);
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    // Kept aside until the loop ends: if posted again at once, PeekMessageA would keep returning
    // it.
    std::optional<int> quit;
    bool held = false;
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = static_cast<int>(message.wParam);
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if ((held = condition()) || GetTickCount() - start > milliseconds) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, PollInterval, QS_ALLINPUT);
    }
    // Not ours: left for the loop that waits for it.
    if (quit) PostQuitMessage(*quit);
    return held;
}

// The high word tells what is queued now, the low word only what came since the last check.
bool InputOrPostedMessagesWaiting() { return HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)) != 0; }

bool RoundTrip(HWND window, DWORD milliseconds) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, milliseconds, &answer) != 0;
}

HWND FocusOnThreadOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // On failure info stays zeroed, so the focus reads as null and WaitForForeground polls on.
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

bool WaitForForeground(HWND window, DWORD milliseconds) {
    const bool inFront = WaitFor(
        [&] {
            HWND focus = FocusOnThreadOf(window);
            return GetForegroundWindow() == window && focus && (focus == window || IsChild(window, focus));
        },
        milliseconds);
    return inFront && RoundTrip(window, milliseconds);
}

std::optional<int> TakeQuitMessage() {
    MSG message;
    if (!PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return std::nullopt;
    return static_cast<int>(message.wParam);
}
