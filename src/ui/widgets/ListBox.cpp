#include "ui/widgets/ListBox.h"

#include <vector>

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

void ListBox::Create(Form& form, int left, int top, int width, int height, ListSelect select) {
    extended_ = select == ListSelect::Extended;
    CreateChild(form, "ListBox",
                WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | (extended_ ? LBS_EXTENDEDSEL : 0),
                WS_EX_CLIENTEDGE, left, top, width, height, "");
}

std::vector<int> ListBox::SelectedItems() const {
    if (!extended_) {
        const int index = ItemIndex();
        return index < 0 ? std::vector<int>{} : std::vector<int>{index};
    }
    const LRESULT count = SendMessageA(Handle(), LB_GETSELCOUNT, 0, 0);
    if (count <= 0) return {};
    std::vector<int> items(static_cast<std::size_t>(count));
    const LRESULT got = SendMessageA(Handle(), LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(items.data()));
    items.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return items;
}

void ListBox::ShowLast() {
    const int count = Count();
    if (count > 0) SendMessageA(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
}

LRESULT ListBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == 'C' && GetKeyState(VK_CONTROL) < 0 && OnCopy) {
        OnCopy();
        return 0;
    }
    return DefaultHandler(message, wParam, lParam);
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
