// A list of text entries with one selected entry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/Control.h"

namespace telvo::widgets {

enum class ListSelect {
    One,       // one entry selected at a time
    Extended,  // several, with Shift and Ctrl as in Explorer
};

class ListBox : public Control {
public:
    void Create(Form& form, int left, int top, int width, int height, ListSelect select = ListSelect::One);

    // The height of every entry, in design units.
    void SetItemHeight(int height);
    int Count() const;
    std::string Item(int index) const;
    void SetItem(int index, const std::string& text);
    void Add(const std::string& text);
    void Delete(int index);
    void Clear();

    // The selected entry, or -1 for none. Setting it raises no event.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // The entries selected, in order (the one selected of a single list).
    std::vector<int> SelectedItems() const;
    // Scrolls so that the last entry shows.
    void ShowLast();

    // The user changed the selection with the mouse or the keyboard.
    std::function<void()> OnClick;
    // Ctrl+C in the list.
    std::function<void()> OnCopy;

protected:
    void HandleCommand(WORD code) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ApplyDpi(int dpi) override;

private:
    int itemHeight_ = 0;  // design units; 0: the font's
    bool extended_ = false;
};

}  // namespace telvo::widgets
