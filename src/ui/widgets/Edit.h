// A one-line edit field without a length limit.
#pragma once

#include <functional>

#include "ui/widgets/Control.h"

namespace telvo::widgets {

class Edit : public Control {
public:
    void Create(Form& form, int left, int top, int width, int height);

    void SelectAll();

    // The text changed (typed, pasted or set by the program).
    std::function<void()> OnChange;

protected:
    void HandleCommand(WORD code) override;
    // Taking the focus from the keyboard or the program selects all text.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace telvo::widgets
