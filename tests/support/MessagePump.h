// Waiting on facts in tests under Wine while the calling thread's windows go
// on working: the thread's messages are handled by the program's own pump
// until a condition holds or the time is up.
#pragma once

#include <windows.h>

#include "win32/Win32Keyboard.h"

// Handles every message waiting for this thread and returns when the queue is
// empty.
inline void PumpWaitingMessages() { Win32Keyboard().DispatchWaitingMessages(); }

// Handles this thread's messages until the condition holds or the time is up;
// returns whether it holds. Between looks it sleeps until a message arrives or
// 10 ms pass.
template <typename Condition>
bool PumpUntil(Condition condition, DWORD milliseconds = 2000) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpWaitingMessages();
        if (condition()) return true;
        if (GetTickCount() - start >= milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
