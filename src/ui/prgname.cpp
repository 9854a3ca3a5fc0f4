/*
 * Builds a small prompt with one edit field, OK and Cancel; it neither checks nor stores the text,
 * which stays in Edit1 for the caller.
 */
#include "ui/prgname.h"

#include "ui/Resources.h"

namespace telvo::ui {

TForm2::TForm2(const widgets::Form* owner) : widgets::Form(widgets::FormFrame::Dialog, "Program name", 268, 79, owner) {
    Label1.Create(*this, 8, 8, "Enter program name as apears in window's caption:");
    Edit1.Create(*this, 8, 24, 257, 21);
    BitBtn1.Create(*this, 112, 50, 75, 25, "OK", widgets::BitBtnKind::Ok);
    BitBtn1.SetGlyph(IDB_CHECK);
    BitBtn2.Create(*this, 192, 50, 75, 25, "Cancel", widgets::BitBtnKind::Cancel);
    BitBtn2.SetGlyph(IDB_CROSS);
    SetTabOrder({&Edit1, &BitBtn1, &BitBtn2});
    // The edit field has the focus at first, so the name can be typed at once.
    SetActiveControl(&Edit1);
    // Centred at its first showing; afterwards where the user left it.
    Position = widgets::FormPosition::ScreenCenter;
}

}  // namespace telvo::ui
