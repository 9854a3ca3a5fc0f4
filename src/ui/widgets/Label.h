// Static text that takes the size of its text.
#pragma once

#include "ui/widgets/Control.h"

namespace telvo::widgets {

class Label : public Control {
public:
    Label() = default;
    ~Label() override;

    void Create(Form& form, int left, int top, const std::string& text);

    void SetText(const std::string& text);
    // A font of the label's own: the label keeps it and sizes itself anew.
    void SetFont(const char* face, int height, bool bold);
    void SetTextColor(COLORREF color);

protected:
    HBRUSH ControlColor(HDC dc) override;

private:
    void FitText();

    HFONT font_ = nullptr;
    COLORREF color_ = CLR_INVALID;
};

}  // namespace telvo::widgets
