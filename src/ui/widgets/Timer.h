// A timer whose ticks come through the message loops, modal ones included:
// each timer ticks at a hidden message-only window of its own.
#pragma once

#include <functional>

#include "ui/widgets/MessageWindow.h"

namespace telvo::widgets {

class Timer : private MessageWindow {
public:
    Timer();

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::function<void()> OnTimer;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Restart();

    unsigned interval_ = 1000;
    bool enabled_ = false;
};

}  // namespace telvo::widgets
