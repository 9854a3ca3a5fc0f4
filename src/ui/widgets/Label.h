// Static text that takes the size of its text, in its font at the form's DPI.
// The text shows as it is: & is no access key.
#pragma once

#include <string>

#include "base/Handles.h"
#include "ui/widgets/Control.h"

namespace telvo::widgets {

class Label : public Control {
public:
    Label() = default;
    ~Label() override;

    // At a place of the design; the size is the text's.
    void Create(Form& form, int left, int top, const std::string& text);

    void SetText(const std::string& text);
    // A font of the label's own, its height in design pixels: the label keeps
    // it (made anew for each DPI) and sizes itself anew.
    void SetFont(const char* face, int height, bool bold);
    void SetTextColor(COLORREF color);
    // Keeps the label centred between two x positions of the design, however
    // wide its text is at the form's DPI; its left edge no longer counts.
    void CentreBetween(int left, int right);

protected:
    HBRUSH ControlColor(HDC dc) override;
    void ApplyDpi(int dpi) override;

private:
    void MakeFont(int dpi);
    void FitText();

    base::FontOwner font_;
    std::string face_;
    int fontHeight_ = 0;
    bool bold_ = false;
    COLORREF color_ = CLR_INVALID;
    bool centred_ = false;
    int centreLeft_ = 0;
    int centreRight_ = 0;
};

}  // namespace telvo::widgets
