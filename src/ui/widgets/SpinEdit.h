// An edit field for an integer with up and down buttons inside its right
// edge. Only digits and a sign can be typed. The change event comes with
// every change of the shown text; the value is clamped into the range by the
// buttons, the arrow keys, the program and the loss of the focus. The
// buttons' width is of the design, scaled with the form.
#pragma once

#include <functional>

#include "ui/widgets/Control.h"

namespace telvo::widgets {

class SpinEdit : public Control {
public:
    void Create(Form& form, int left, int top, int width, int height, int minValue, int maxValue, int value);

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    int Increment = 1;

    // The shown integer as typed, not clamped; MinValue() when the text is
    // no integer.
    int Value() const;
    // Shows value clamped into the range; raises OnChange only when the
    // shown text changes.
    void SetValue(int value);

    HWND UpDownHandle() const { return upDown_; }

    std::function<void()> OnChange;

protected:
    void HandleCommand(WORD code) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ApplyDpi(int dpi) override;

private:
    int Clamp(int value) const;
    void PlaceButtons();
    void KeepTextClear();
    void Step(int direction);

    HWND upDown_ = nullptr;
    int madeWidth_ = 0;
    int minValue_ = 0;
    int maxValue_ = 0;
};

}  // namespace telvo::widgets
