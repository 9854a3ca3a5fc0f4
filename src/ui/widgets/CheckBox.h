// A check box with its caption.
#pragma once

#include <functional>

#include "ui/widgets/Control.h"

namespace telvo::widgets {

class CheckBox : public Control {
public:
    void Create(Form& form, int left, int top, int width, int height, const std::string& caption);

    bool Checked() const;
    // Setting it raises no event.
    void SetChecked(bool checked);

    // The user toggled it (a click or the space bar).
    std::function<void()> OnClick;

protected:
    void HandleCommand(WORD code) override;
};

}  // namespace telvo::widgets
