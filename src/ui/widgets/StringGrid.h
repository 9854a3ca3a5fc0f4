// A grid of text cells: columns and rows of given sizes, fixed columns on the
// left drawn in their own colour, an in-place editor for the other cells,
// grid lines, a range selection and a vertical scroll bar. Column widths and
// the row height are given in design units and shown at the form's DPI; the
// grid lines stay one pixel wide.
//
// Events: OnSelectCell before the selection moves (mouse or keys), with the
// new cell; OnSetEditText after every change of the editor's text, when the
// cell already holds it; OnDblClick for a double click anywhere on the grid;
// OnKeyDown for every key pressed on the grid or in its editor, before the
// grid acts on it; OnContextPopup where a context menu belongs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/Control.h"

namespace telvo::widgets {

class StringGrid : public Control {
public:
    StringGrid() = default;

    void Create(Form& form, int left, int top, int width, int height, int colCount, int rowCount,
                int defaultColWidth, int defaultRowHeight);

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    int RowCount() const { return rowCount_; }
    // Shown widths and height, in pixels.
    int ColWidth(int col) const { return colWidths_.at(static_cast<size_t>(col)); }
    int RowHeight() const { return rowHeight_; }
    // A column's width of the design.
    void SetColWidth(int col, int width);

    // Columns on the left that never take the selection and cannot be edited.
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    // The fixed columns' colour; the window background colour unless set.
    void SetFixedColor(COLORREF color);
    // Whether the cells of the other columns can be edited in place.
    void SetEditing(bool editing) { editing_ = editing; }

    const std::string& Cell(int col, int row) const;
    // Raises no event. An editor open on the cell shows the new text; the
    // text the cell holds already leaves it as it is (caret and all).
    void SetCell(int col, int row, const std::string& text);

    // The selected cell; moving it from the program raises no event.
    int Col() const { return col_; }
    int Row() const { return row_; }
    // The rows of the selected range (Shift with arrows, mouse drag).
    int SelectionTop() const { return anchorRow_ < row_ ? anchorRow_ : row_; }
    int SelectionBottom() const { return anchorRow_ < row_ ? row_ : anchorRow_; }

    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    // Rows shown whole in the window.
    int VisibleRowCount() const;
    // A cell's place in the client area; empty when it is scrolled away.
    RECT CellRect(int col, int row) const;

    bool EditorVisible() const { return editorVisible_; }
    HWND EditorHandle() const { return editor_.Handle(); }
    void ShowEditor();
    void HideEditor();

    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(int col, int row, const std::string& text)> OnSetEditText;
    std::function<void()> OnDblClick;
    // A handler that sets the key to 0 keeps it from the grid.
    std::function<void(WORD& key)> OnKeyDown;
    // The right button selects the cell under the mouse (on a fixed cell, its
    // row's first cell that is not fixed) and raises this at the mouse; the
    // menu key and Shift+F10 raise it below the selected cell. Screen
    // coordinates.
    std::function<void(int col, int row, POINT screen)> OnContextPopup;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ApplyDpi(int dpi) override;

private:
    // The in-place editor: an Edit whose keys, double clicks and loss of the
    // focus the grid takes part in.
    class CellEditor : public MessageWindow {
    public:
        explicit CellEditor(StringGrid& grid) : grid_(grid) {}
        void Create();

    private:
        LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
        StringGrid& grid_;
    };

    void Paint(HDC dc) override;
    void KeyDown(WPARAM key);
    bool KeyDownHandled(WPARAM key);
    bool ContextPopup(LPARAM where);
    bool MoveCurrent(int col, int row, bool extend, bool byKeyboard);
    bool HitTest(POINT point, int& col, int& row) const;
    void ScrollIntoView(int row);
    void UpdateScrollBar();
    void PositionEditor();
    void EditorTextChanged();
    void DoubleClicked();
    void ScaleSizes(int dpi);

    std::vector<int> designColWidths_;
    std::vector<int> colWidths_;  // at the form's DPI
    std::vector<std::vector<std::string>> cells_;  // [col][row]
    int rowCount_ = 0;
    int designRowHeight_ = 18;
    int rowHeight_ = 18;
    int textMargin_ = 2;
    int fixedCols_ = 1;
    COLORREF fixedColor_ = CLR_INVALID;
    bool editing_ = false;
    HFONT font_ = nullptr;

    int col_ = 0;
    int row_ = 0;
    int anchorCol_ = 0;
    int anchorRow_ = 0;
    int topRow_ = 0;
    bool selecting_ = false;

    CellEditor editor_{*this};
    bool editorVisible_ = false;
    bool settingEditorText_ = false;
};

}  // namespace telvo::widgets
