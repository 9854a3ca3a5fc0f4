// A push button with a picture beside its caption, 16 x 16 design pixels. The
// picture resource holds the normal image and, to its right, the greyed image
// for the disabled state; the colour of its lower-left pixel is transparent.
// Pictures are drawn for three scales: the resource id itself at 1x (16 x 16
// per image), id + GlyphStep at 1.5x (24 x 24) and id + 2 * GlyphStep at 2x
// (32 x 32). At the form's DPI the button draws the largest that fits the
// scaled picture's place, centred in it, never stretched up (the 1x picture
// when the others are missing; shrunk below 96 DPI).
#pragma once

#include <functional>

#include "base/Handles.h"
#include "ui/widgets/Control.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

// The step between the resource ids of a picture at its scales.
inline constexpr int GlyphStep = 1000;

enum class BitBtnKind {
    Custom,
    Ok,      // the default button; closes the form with ModalResultOk
    Cancel,  // the cancel button; closes the form with ModalResultCancel
};

class BitBtn : public Control {
public:
    BitBtn() = default;

    void Create(Form& form, int left, int top, int width, int height, const std::string& caption,
                BitBtnKind kind = BitBtnKind::Custom);

    // The picture from a bitmap resource of the program (Application::Instance),
    // with its larger scales where the program has them.
    void SetGlyph(int resourceId);
    // The size of one image of the picture drawn at the form's DPI (0: none).
    int GlyphArtSize() const { return glyphArt_; }
    // Design pixels between the left edge and the picture; -1 centres
    // picture and caption together.
    void SetMargin(int margin);
    int Margin() const { return margin_; }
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
    void ApplyDpi(int dpi) override;

private:
    void LoadGlyph();
    void DrawGlyph(HDC dc, int left, int top, bool disabled) const;

    int glyphResource_ = 0;
    base::BitmapOwner glyph_;
    int glyphArt_ = 0;  // pixels of one image of the loaded picture
    int glyphCount_ = 0;
    int margin_ = -1;
};

}  // namespace telvo::widgets
