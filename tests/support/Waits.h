// The waits of the Windows tests, each on a fact rather than a time: a
// condition that comes true, this thread's messages handled until then, a
// window's thread done with what was sent to it before, a window in front
// with the focus, the quit message. Shared by the platform, window and
// end-to-end tests.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

// Polls condition until it holds; false when the time runs out first.
bool WaitFor(const std::function<bool()>& condition, DWORD milliseconds = 5000);

// Handles this thread's messages until condition holds; false when the time
// runs out first.
bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds = 5000);

// Whether this thread's queue holds input or posted messages (timers and
// paints are not counted: they never run out).
bool InputOrPostedMessagesWaiting();

// Waits until the thread of window has handled everything sent to it before
// (a message sent and answered); false when it does not answer.
bool RoundTrip(HWND window, DWORD milliseconds = 5000);

// Waits until window is the foreground window, the focus of its thread is
// on it or inside it, and that thread has handled its activation. Keys sent
// from then on reach it: under Wine, typing into a window that is still
// taking the foreground can lose a held Shift (docs/PLATFORM-NOTES.md).
bool WaitForForeground(HWND window, DWORD milliseconds = 5000);

// The window with the keyboard focus on the thread of window.
HWND FocusOnThreadOf(HWND window);

// Takes the quit message from this thread's queue: its exit code, or none
// when none was posted.
std::optional<int> TakeQuitMessage();
