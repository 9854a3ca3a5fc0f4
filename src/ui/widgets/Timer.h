// A timer whose ticks come through the message loops, modal ones included.
#pragma once

#include <functional>

class Timer {
public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::function<void()> OnTimer;

private:
    void Restart();

    unsigned interval_ = 1000;
    bool enabled_ = false;
    bool running_ = false;
};
