#include "ui/widgets/Timer.h"

#include <windows.h>

#include "ui/widgets/Application.h"
#include "ui/widgets/Control.h"

namespace {

// Ticks arrive at one hidden window; the timer's id is its address.
LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        auto* timer = reinterpret_cast<Timer*>(wParam);
        try {
            if (timer->OnTimer) timer->OnTimer();
        } catch (...) {
            Application::HandleException();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND TimerWindow() {
    static HWND window = nullptr;
    if (!window) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = TimerWindowProc;
        windowClass.hInstance = Application::Instance();
        windowClass.lpszClassName = "TelvoTimer";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, "TelvoTimer", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 Application::Instance(), nullptr);
        if (!window) ThrowLastError("CreateWindowEx");
    }
    return window;
}

}  // namespace

Timer::~Timer() {
    if (running_) KillTimer(TimerWindow(), reinterpret_cast<UINT_PTR>(this));
}

void Timer::SetInterval(unsigned milliseconds) {
    // The same interval again leaves the running period alone.
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void Timer::Restart() {
    HWND window = TimerWindow();
    if (running_) KillTimer(window, reinterpret_cast<UINT_PTR>(this));
    running_ = false;
    if (enabled_ && interval_ > 0) {
        if (!SetTimer(window, reinterpret_cast<UINT_PTR>(this), interval_, nullptr)) ThrowLastError("SetTimer");
        running_ = true;
    }
}
