// A periodic timer on the user-interface thread. Its ticks arrive through the
// message queue, so they also run inside modal loops and inside the
// synthesiser's message pumping.
#pragma once

#include <windows.h>

#include <functional>

class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::function<void()> OnTimer;

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    // Milliseconds between ticks. A changed interval restarts the period at
    // once; setting the interval it already has changes nothing.
    void SetInterval(UINT milliseconds);
    UINT Interval() const { return interval_; }

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);
    void Start();
    void Stop();

    UINT_PTR id_ = 0;
    UINT interval_ = 1000;
    bool enabled_ = false;
};
