#include "ui/widgets/Label.h"

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

Label::~Label() {
    if (font_) {
        if (Handle()) SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Application::DefaultFont()), FALSE);
    }
}

void Label::Create(Form& form, int left, int top, const std::string& text) {
    // SS_NOPREFIX: a label shows names of the user's and of a LIRC server,
    // where & is a character like any other, not an access key.
    CreateChild(form, "Static", SS_LEFT | SS_NOPREFIX, 0, left, top, 0, 0, text);
    FitText();
}

void Label::SetText(const std::string& text) {
    Control::SetText(text);
    FitText();
    // The static control drew the new text at once in its old size, where a
    // longer text wraps out of sight: drawn again in the new size.
    InvalidateRect(Handle(), nullptr, TRUE);
}

void Label::SetFont(const char* face, int height, bool bold) {
    face_ = face;
    fontHeight_ = height;
    bold_ = bold;
    MakeFont(Dpi());
    FitText();
}

void Label::MakeFont(int dpi) {
    HFONT font = CreateFontA(-ScaleToDpi(fontHeight_, dpi), 0, 0, 0, bold_ ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face_.c_str());
    if (!font) ThrowLastError("CreateFont");
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    font_.Reset(font);
}

void Label::SetTextColor(COLORREF color) {
    color_ = color;
    InvalidateRect(Handle(), nullptr, TRUE);
}

void Label::CentreBetween(int left, int right) {
    centred_ = true;
    centreLeft_ = left;
    centreRight_ = right;
    FitText();
}

HBRUSH Label::ControlColor(HDC dc) {
    if (color_ == CLR_INVALID) return nullptr;
    ::SetTextColor(dc, color_);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void Label::ApplyDpi(int dpi) {
    if (font_) {
        MakeFont(dpi);
    } else {
        SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Application::DefaultFont(dpi)), FALSE);
    }
    FitText();
}

void Label::FitText() {
    HDC dc = GetDC(Handle());
    HGDIOBJ old = SelectObject(dc, font_ ? font_.Get() : Application::DefaultFont(Dpi()));
    const std::string text = Text();
    RECT extent{0, 0, 0, 0};
    // Measured as the static control draws it (SS_LEFT | SS_NOPREFIX).
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
    if (text.empty()) extent.right = 0;
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    const int left = centred_ ? (Scaled(centreLeft_) + Scaled(centreRight_) - extent.right) / 2 : Scaled(design_.left);
    SetWindowPos(Handle(), nullptr, left, Scaled(design_.top), extent.right, extent.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace telvo::widgets
