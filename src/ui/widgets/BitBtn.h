// A push button with a 16 x 16 picture beside its caption. The picture
// resource holds the normal image and, to its right, the greyed image for the
// disabled state; the colour of its lower-left pixel is transparent.
#pragma once

#include <functional>

#include "ui/widgets/Control.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

enum class BitBtnKind {
    Custom,
    Ok,      // the default button; closes the form with ModalResultOk
    Cancel,  // the cancel button; closes the form with ModalResultCancel
};

class BitBtn : public Control {
public:
    BitBtn() = default;
    ~BitBtn() override;

    void Create(Form& form, int left, int top, int width, int height, const std::string& caption,
                BitBtnKind kind = BitBtnKind::Custom);

    // The picture from a bitmap resource of the program (Application::Instance).
    void SetGlyph(int resourceId);
    // Pixels between the left edge and the picture; -1 centres picture and
    // caption together.
    void SetMargin(int margin);
    void SetCaption(const std::string& caption);

    // A modal result other than ModalResultNone closes a modal form.
    int ModalResult = ModalResultNone;
    std::function<void()> OnClick;

    bool IsButton() const override { return true; }
    void Click() override;

protected:
    void HandleCommand(WORD code) override;
    void DrawItem(const DRAWITEMSTRUCT& item) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawGlyph(HDC dc, int left, int top, bool disabled) const;

    HBITMAP glyph_ = nullptr;
    int glyphCount_ = 0;
    int margin_ = -1;
};

}  // namespace telvo::widgets
