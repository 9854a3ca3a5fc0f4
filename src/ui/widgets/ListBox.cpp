/*
 * Turns each call into a message to the system list box, which holds the entries and the selection
 * itself, so there is no copy here to keep in step. Only the entry height is stored, in design
 * units, because each DPI change has to scale it again.
 */
#include "ui/widgets/ListBox.h"

#include <vector>

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

void ListBox::Create(Form& form, int left, int top, int width, int height) {
    // LBS_NOTIFY makes the control report selection changes, which OnClick depends on. Without
    // LBS_SORT, added entries stay in the order they came.
    CreateChild(form, "ListBox", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, left,
                top, width, height, "");
}

void ListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    SendMessageA(Handle(), LB_SETITEMHEIGHT, 0, Scaled(height));
}

void ListBox::ApplyDpi(int dpi) {
    // The new font sets the entries' height anew: the design's comes after it.
    Control::ApplyDpi(dpi);
    if (itemHeight_ > 0) SendMessageA(Handle(), LB_SETITEMHEIGHT, 0, Scaled(itemHeight_));
}

int ListBox::Count() const { return static_cast<int>(SendMessageA(Handle(), LB_GETCOUNT, 0, 0)); }

// An index out of range gives an empty string. The buffer has one byte more than the length, for
// the terminating zero.
std::string ListBox::Item(int index) const {
    const LRESULT length = SendMessageA(Handle(), LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    SendMessageA(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// A list box cannot replace a text, so the entry is deleted and inserted again; deleting the
// selected entry drops the selection, which is then restored. The range check matters for -1,
// which LB_INSERTSTRING takes as "append".
void ListBox::SetItem(int index, const std::string& text) {
    if (index < 0 || index >= Count()) return;
    const int selected = ItemIndex();
    SendMessageA(Handle(), LB_DELETESTRING, index, 0);
    SendMessageA(Handle(), LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
    if (selected == index) SetItemIndex(index);
}

void ListBox::Add(const std::string& text) {
    SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ListBox::Delete(int index) { SendMessageA(Handle(), LB_DELETESTRING, index, 0); }

void ListBox::Clear() { SendMessageA(Handle(), LB_RESETCONTENT, 0, 0); }

int ListBox::ItemIndex() const { return static_cast<int>(SendMessageA(Handle(), LB_GETCURSEL, 0, 0)); }

void ListBox::SetItemIndex(int index) { SendMessageA(Handle(), LB_SETCURSEL, index, 0); }

void ListBox::HandleCommand(WORD code) {
    if (code == LBN_SELCHANGE && OnClick) OnClick();
}

}  // namespace telvo::widgets
