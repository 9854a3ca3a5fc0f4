// A list of text entries with one selected entry.
#pragma once

#include <functional>

#include "ui/widgets/Control.h"

namespace telvo::widgets {

class ListBox : public Control {
public:
    void Create(Form& form, int left, int top, int width, int height);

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

    // The user changed the selection with the mouse or the keyboard.
    std::function<void()> OnClick;

protected:
    void HandleCommand(WORD code) override;
    void ApplyDpi(int dpi) override;

private:
    int itemHeight_ = 0;  // design units; 0: the font's
};

}  // namespace telvo::widgets
