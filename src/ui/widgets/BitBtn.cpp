#include "ui/widgets/BitBtn.h"

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

namespace {

constexpr int GlyphSize = 16;  // design pixels
constexpr int Spacing = 4;     // between picture and caption

bool HasBitmap(int resourceId) {
    return FindResourceA(Application::Instance(), MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(2) /* RT_BITMAP */) != nullptr;
}

}  // namespace

void BitBtn::Create(Form& form, int left, int top, int width, int height, const std::string& caption,
                    BitBtnKind kind) {
    CreateChild(form, "Button", WS_TABSTOP | BS_OWNERDRAW, 0, left, top, width, height, caption);
    switch (kind) {
    case BitBtnKind::Ok:
        ModalResult = ModalResultOk;
        form.SetDefaultButton(this);
        break;
    case BitBtnKind::Cancel:
        ModalResult = ModalResultCancel;
        form.SetCancelButton(this);
        break;
    case BitBtnKind::Custom:
        break;
    }
}

void BitBtn::SetGlyph(int resourceId) {
    glyphResource_ = resourceId;
    LoadGlyph();
}

void BitBtn::LoadGlyph() {
    // The largest picture that fits the scaled place, else the 1x one.
    const int place = Scaled(GlyphSize);
    int resourceId = glyphResource_;
    for (int scale = 2; scale >= 1; --scale) {
        const int art = GlyphSize * (2 + scale) / 2;  // 32, then 24
        const int candidate = glyphResource_ + scale * GlyphStep;
        if (art <= place && HasBitmap(candidate)) {
            resourceId = candidate;
            break;
        }
    }
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(Application::Instance(), MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!bitmap) ThrowLastError("LoadImage");
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    glyph_.Reset(bitmap);
    // One image is square: as high as the bitmap.
    glyphArt_ = info.bmHeight;
    glyphCount_ = glyphArt_ > 0 ? info.bmWidth / glyphArt_ : 0;
    InvalidateRect(Handle(), nullptr, FALSE);
}

void BitBtn::ApplyDpi(int dpi) {
    Control::ApplyDpi(dpi);
    if (glyphResource_) LoadGlyph();
}

void BitBtn::SetMargin(int margin) {
    margin_ = margin;
    InvalidateRect(Handle(), nullptr, FALSE);
}

void BitBtn::SetCaption(const std::string& caption) {
    SetText(caption);
    InvalidateRect(Handle(), nullptr, FALSE);
}

void BitBtn::Click() {
    if (ModalResult != ModalResultNone && owner_) owner_->SetModalResult(ModalResult);
    if (OnClick) OnClick();
}

void BitBtn::HandleCommand(WORD code) {
    if (code == BN_CLICKED) Click();
}

LRESULT BitBtn::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDBLCLK:
        // An owner-drawn button reports a quick second click as a double
        // click; every click counts as a press here.
        return DefaultHandler(WM_LBUTTONDOWN, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const LRESULT result = DefaultHandler(message, wParam, lParam);
        // The button that Enter presses follows the focus.
        if (owner_) owner_->RepaintButtons();
        return result;
    }
    default:
        return DefaultHandler(message, wParam, lParam);
    }
}

// Draws the picture in its place (the scaled 16 x 16) at left, top: centred
// at its own size, or shrunk to a smaller place.
void BitBtn::DrawGlyph(HDC dc, int left, int top, bool disabled) const {
    const int place = Scaled(GlyphSize);
    const int size = glyphArt_ < place ? glyphArt_ : place;
    left += (place - size) / 2;
    top += (place - size) / 2;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, glyph_.Get());
    const int index = disabled && glyphCount_ > 1 ? 1 : 0;
    const COLORREF transparent = GetPixel(source, index * glyphArt_, glyphArt_ - 1);
    // GDI's own entry point of TransparentBlt: msimg32.dll only passes the
    // call on to it, and one library less loads with the program.
    GdiTransparentBlt(dc, left, top, size, size, source, index * glyphArt_, 0, glyphArt_, glyphArt_, transparent);
    SelectObject(source, old);
    DeleteDC(source);
}

void BitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
    RECT bounds = item.rcItem;
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;

    // Drawn off screen, then copied in one step.
    HDC dc = CreateCompatibleDC(item.hDC);
    HBITMAP canvas = CreateCompatibleBitmap(item.hDC, width, height);
    HGDIOBJ oldCanvas = SelectObject(dc, canvas);
    RECT frame{0, 0, width, height};

    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const bool isDefault = owner_ && owner_->ShowsAsDefault(this) && !disabled;

    FillRect(dc, &frame, GetSysColorBrush(COLOR_BTNFACE));
    if (isDefault) {
        FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&frame, -1, -1);
    }
    if (pressed) {
        FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH);
    }

    // Picture and caption, centred together unless a margin is set.
    const std::string caption = Text();
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(Handle(), WM_GETFONT, 0, 0)));
    RECT textSize{0, 0, 0, 0};
    if (!caption.empty()) DrawTextA(dc, caption.c_str(), -1, &textSize, DT_CALCRECT | DT_SINGLELINE);
    const int textWidth = textSize.right;
    const int textHeight = textSize.bottom;
    const int glyphWidth = glyph_ ? Scaled(GlyphSize) : 0;
    const int gap = glyph_ && !caption.empty() ? Scaled(Spacing) : 0;
    int left = margin_ >= 0 ? Scaled(margin_) : (width - (glyphWidth + gap + textWidth) + 1) / 2;
    const int shift = pressed ? 1 : 0;

    if (glyph_) DrawGlyph(dc, left + shift, (height - glyphWidth) / 2 + shift, disabled);
    left += glyphWidth + gap;
    if (!caption.empty()) {
        RECT text{left + shift, (height - textHeight) / 2 + shift, left + textWidth + shift,
                  (height - textHeight) / 2 + textHeight + shift};
        SetBkMode(dc, TRANSPARENT);
        if (disabled) {
            // Embossed: a light copy below and to the right of a grey one.
            RECT light = text;
            OffsetRect(&light, 1, 1);
            SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawTextA(dc, caption.c_str(), -1, &light, DT_SINGLELINE);
            SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        } else {
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        }
        DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE);
    }
    if (focused) {
        RECT focus{0, 0, width, height};
        InflateRect(&focus, -Scaled(4), -Scaled(4));
        DrawFocusRect(dc, &focus);
    }
    SelectObject(dc, oldFont);

    BitBlt(item.hDC, bounds.left, bounds.top, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(dc);
}

}  // namespace telvo::widgets
