/*
 * Wraps the system's Button window in its automatic check style; the window itself holds the
 * checked state, so no copy is kept here.
 */
#include "ui/widgets/CheckBox.h"

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

void CheckBox::Create(Form& form, int left, int top, int width, int height, const std::string& caption) {
    CreateChild(form, "Button", WS_TABSTOP | BS_AUTOCHECKBOX, 0, left, top, width, height, caption);
}

bool CheckBox::Checked() const { return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
    SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Windows has already toggled the box when BN_CLICKED arrives, so OnClick can read the new state
// from Checked.
void CheckBox::HandleCommand(WORD code) {
    if (code == BN_CLICKED && OnClick) OnClick();
}

}  // namespace telvo::widgets
