/*
 * Runs a repeating Windows timer on a window of its own and hands each tick to OnTimer; changes of
 * interval or state go through Restart.
 */
#include "ui/widgets/Timer.h"

#include "ui/widgets/Application.h"

namespace telvo::widgets {

namespace {
const WindowClass TimerClass{"TelvoTimer"};
constexpr UINT_PTR TimerId = 1;
}  // namespace

Timer::Timer() { CreateOwn(TimerClass, 0, "", 0, 0, 0, 0, 0, HWND_MESSAGE); }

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

// Stops any running period before starting anew, so enabling an enabled timer begins its wait
// again. An interval of 0 leaves it stopped though Enabled() stays true.
void Timer::Restart() {
    KillTimer(Handle(), TimerId);
    if (enabled_ && interval_ > 0 && !SetTimer(Handle(), TimerId, interval_, nullptr)) ThrowLastError("SetTimer");
}

LRESULT Timer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == TimerId) {
        if (OnTimer) OnTimer();
        return 0;
    }
    return DefaultHandler(message, wParam, lParam);
}

}  // namespace telvo::widgets
