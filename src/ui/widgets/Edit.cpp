/*
 * Wraps the system Edit control: the default handler sees each message first, and the form hands
 * the control's notifications to HandleCommand, where EN_CHANGE becomes an OnChange call.
 */
#include "ui/widgets/Edit.h"

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

void Edit::Create(Form& form, int left, int top, int width, int height) {
    CreateChild(form, "Edit", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, left, top, width, height, "");
    // No limit beyond the control's own maximum.
    SendMessageA(Handle(), EM_SETLIMITTEXT, 0, 0);
}

void Edit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

void Edit::HandleCommand(WORD code) {
    if (code == EN_CHANGE && OnChange) OnChange();
}

LRESULT Edit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefaultHandler(message, wParam, lParam);
    // A negative key state means the left button is down: a click keeps its caret place.
    if (message == WM_SETFOCUS && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
    return result;
}

}  // namespace telvo::widgets
