/*
 * Draws a grid of text cells on one window and turns keys, clicks, scrolling and typing into
 * changes of a selected cell, a range anchor and a top row. Keys and mouse go through MoveCurrent,
 * which clamps the target, asks OnSelectCell, closes the editor and scrolls; scrolling goes
 * through SetTopRow. One Edit child, made when first needed, is laid over the selected cell, and
 * its text is copied into cells_ at each change, so closing it loses nothing. Sizes are kept
 * twice, as designed and in pixels, and Create must run first because the other methods rely on at
 * least one column and row.
 */
#include "ui/widgets/StringGrid.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

namespace {

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK here; without it a double click would
// arrive as two plain clicks.
const WindowClass GridClass{"TelvoStringGrid", CS_DBLCLKS};
constexpr int LineWidth = 1;
constexpr UINT_PTR EditorTimer = 1;  // shows the editor unless a double click comes first
constexpr int TextMargin = 2;

}  // namespace

void StringGrid::Create(Form& form, int left, int top, int width, int height, int colCount, int rowCount,
                        int defaultColWidth, int defaultRowHeight) {
    // At least one column and one row are made even for counts of zero or less, so that limits
    // such as ColCount() - 1 never fall below zero in the clamps further down.
    designColWidths_.assign(static_cast<size_t>(std::max(colCount, 1)), defaultColWidth);
    colWidths_ = designColWidths_;
    rowCount_ = std::max(rowCount, 1);
    designRowHeight_ = defaultRowHeight;
    // Sizes and cells are ready before the window is created, since messages sent during creation,
    // such as WM_SIZE, need a row height and a row count.
    ScaleSizes(form.Dpi());
    cells_.assign(colWidths_.size(), std::vector<std::string>(static_cast<size_t>(rowCount_)));
    // A grid of one column gets no fixed column, as otherwise no cell could be selected; with two
    // or more columns the first is fixed.
    fixedCols_ = std::min(1, ColCount() - 1);
    col_ = anchorCol_ = fixedCols_;
    CreateChild(form, GridClass, WS_TABSTOP | WS_VSCROLL | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE, left, top, width,
                height);
    UpdateScrollBar();
}

// Pixels are computed from the design sizes each time, not from the last pixel sizes, so repeated
// changes of DPI add up no rounding errors.
void StringGrid::ScaleSizes(int dpi) {
    for (size_t col = 0; col < colWidths_.size(); ++col) colWidths_[col] = ScaleToDpi(designColWidths_[col], dpi);
    rowHeight_ = ScaleToDpi(designRowHeight_, dpi);
    textMargin_ = ScaleToDpi(TextMargin, dpi);
}

void StringGrid::ApplyDpi(int dpi) {
    ScaleSizes(dpi);
    Control::ApplyDpi(dpi);
    // SetTopRow does nothing when the row stays, so the scroll bar's page is brought up to date
    // separately. The editor is placed last, because SetTopRow may have closed it.
    UpdateScrollBar();
    SetTopRow(topRow_);
    if (editorVisible_) PositionEditor();
    InvalidateRect(Handle(), nullptr, FALSE);
}

void StringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    designColWidths_[static_cast<size_t>(col)] = width;
    colWidths_[static_cast<size_t>(col)] = Scaled(width);
    if (editorVisible_) PositionEditor();
    InvalidateRect(Handle(), nullptr, FALSE);
}

void StringGrid::SetFixedCols(int count) {
    // At least one column stays free for the selection: with 4 columns a count of 9 becomes 3. A
    // selection now lying in a fixed column moves to the first free one without asking
    // OnSelectCell, and its range shrinks to that cell's column.
    fixedCols_ = std::clamp(count, 0, ColCount() - 1);
    if (col_ < fixedCols_) col_ = anchorCol_ = fixedCols_;
    InvalidateRect(Handle(), nullptr, FALSE);
}

void StringGrid::SetFixedColor(COLORREF color) {
    fixedColor_ = color;
    InvalidateRect(Handle(), nullptr, FALSE);
}

// Outside the grid the result refers to a shared empty string; inside it refers to the stored text
// itself, so it changes with the next SetCell or typing in that cell.
const std::string& StringGrid::Cell(int col, int row) const {
    static const std::string none;
    if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_) return none;
    return cells_[static_cast<size_t>(col)][static_cast<size_t>(row)];
}

void StringGrid::SetCell(int col, int row, const std::string& text) {
    if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_) return;
    std::string& held = cells_[static_cast<size_t>(col)][static_cast<size_t>(row)];
    // The same text again changes nothing: an editor open on the cell keeps
    // its caret, and the user's typing goes on where it was.
    if (held == text) return;
    held = text;
    if (editorVisible_ && col == col_ && row == row_) {
        // SetWindowText makes the Edit send EN_CHANGE before it returns. The flag tells
        // EditorTextChanged to ignore it, so a change by the program is not reported as typing.
        settingEditorText_ = true;
        SetWindowTextA(editor_.Handle(), text.c_str());
        settingEditorText_ = false;
    }
    // For a row scrolled off above, CellRect gives an empty rectangle, and nothing is repainted.
    RECT cell = CellRect(col, row);
    InvalidateRect(Handle(), &cell, FALSE);
}

int StringGrid::VisibleRowCount() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    // The last row needs no grid line below it, hence the added line width: at a row height of 18,
    // a client height of 94 gives 95 / 19 = 5 rows, where 94 / 19 would give 4. The result is at
    // least 1, so paging moves even in a very low window.
    return std::max(1, static_cast<int>((client.bottom + LineWidth) / (rowHeight_ + LineWidth)));
}

void StringGrid::SetTopRow(int row) {
    // The last page stays full: 100 rows with 10 visible allow a top row of at most 90, and a grid
    // that fits whole stays at 0. Callers may therefore pass values beyond either end.
    row = std::clamp(row, 0, std::max(0, rowCount_ - VisibleRowCount()));
    if (row == topRow_) return;
    topRow_ = row;
    UpdateScrollBar();
    InvalidateRect(Handle(), nullptr, FALSE);
    if (editorVisible_) {
        // An editor whose cell left the window is closed, because CellRect has no place for a row
        // above the top; otherwise it moves along with its cell.
        if (row_ < topRow_ || row_ >= topRow_ + VisibleRowCount()) {
            HideEditor();
        } else {
            PositionEditor();
        }
    }
}

void StringGrid::ScrollIntoView(int row) {
    if (row < topRow_) {
        SetTopRow(row);
    } else if (row >= topRow_ + VisibleRowCount()) {
        // Scrolls just far enough to make the row the last whole one: with 10 visible rows and the
        // top at 0, row 12 makes the top 3, showing rows 3 to 12.
        SetTopRow(row - VisibleRowCount() + 1);
    }
}

void StringGrid::UpdateScrollBar() {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // With a page set, Windows limits the thumb to nMax - nPage + 1, which here equals rowCount_ -
    // VisibleRowCount(), the same limit SetTopRow uses.
    info.nMax = rowCount_ - 1;
    info.nPage = static_cast<UINT>(VisibleRowCount());
    info.nPos = topRow_;
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

// The rectangle leaves out the grid lines: after a column 50 pixels wide the next one starts at
// 51. Rows below the window still get a rectangle, lying outside the client area, which Paint uses
// to stop.
RECT StringGrid::CellRect(int col, int row) const {
    RECT cell{0, 0, 0, 0};
    if (col < 0 || col >= ColCount() || row < topRow_ || row >= rowCount_) return cell;
    int left = 0;
    for (int c = 0; c < col; ++c) left += colWidths_[static_cast<size_t>(c)] + LineWidth;
    const int top = (row - topRow_) * (rowHeight_ + LineWidth);
    cell = RECT{left, top, left + colWidths_[static_cast<size_t>(col)], top + rowHeight_};
    return cell;
}

// A grid line counts to the cell on its left or above it, so a column 50 pixels wide takes x from
// 0 to 50. The window's lower edge is not checked, so callers that care do it themselves. col and
// row may be changed even when the result is false.
bool StringGrid::HitTest(POINT point, int& col, int& row) const {
    if (point.x < 0 || point.y < 0) return false;
    const int pitch = rowHeight_ + LineWidth;
    row = topRow_ + point.y / pitch;
    if (row >= rowCount_) return false;
    int left = 0;
    for (col = 0; col < ColCount(); ++col) {
        const int right = left + colWidths_[static_cast<size_t>(col)] + LineWidth;
        if (point.x < right) return true;
        left = right;
    }
    return false;
}

// True only when the selected cell changed. With extend the anchor stays, and the range spans from
// it to the new cell; otherwise both move together.
bool StringGrid::MoveCurrent(int col, int row, bool extend, bool byKeyboard) {
    col = std::clamp(col, fixedCols_, ColCount() - 1);
    row = std::clamp(row, 0, rowCount_ - 1);
    if (col == col_ && row == row_) {
        // A move that ends on the same cell, such as Up in the first row, asks no handler, but
        // without Shift it still shrinks a range to the one cell.
        if (!extend && (anchorCol_ != col || anchorRow_ != row)) {
            anchorCol_ = col;
            anchorRow_ = row;
            InvalidateRect(Handle(), nullptr, FALSE);
        }
        return false;
    }
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(col, row, canSelect);
    if (!canSelect) return false;
    const bool editing = editorVisible_;
    // The editor is closed before col_ and row_ change, because EditorTextChanged stores its text
    // in the cell they name.
    if (editing) HideEditor();
    col_ = col;
    row_ = row;
    if (!extend) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    ScrollIntoView(row);
    InvalidateRect(Handle(), nullptr, FALSE);
    // The editor follows the selection moved by keys while editing.
    if (editing && byKeyboard && !extend) ShowEditor();
    return true;
}

// Targets may lie outside the grid, as MoveCurrent clamps them: Left in the first free column
// stays there, and Page Up from row 3 with 10 visible rows aims at -7 and lands on 0.
void StringGrid::KeyDown(WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    int col = col_;
    int row = row_;
    switch (key) {
    case VK_UP:
        --row;
        break;
    case VK_DOWN:
        ++row;
        break;
    case VK_PRIOR:
        row -= VisibleRowCount();
        break;
    case VK_NEXT:
        row += VisibleRowCount();
        break;
    case VK_LEFT:
        --col;
        break;
    case VK_RIGHT:
        ++col;
        break;
    case VK_HOME:
        if (control) row = 0;
        col = fixedCols_;
        break;
    case VK_END:
        if (control) row = rowCount_ - 1;
        col = ColCount() - 1;
        break;
    case VK_F2:
        ShowEditor();
        return;
    default:
        return;
    }
    MoveCurrent(col, row, shift, true);
}

// The handler's turn first: true when it kept the key.
bool StringGrid::KeyDownHandled(WPARAM key) {
    if (!OnKeyDown) return false;
    auto code = static_cast<WORD>(key);
    OnKeyDown(code);
    return code == 0;
}

// WM_CONTEXTMENU: at the mouse on a cell, or from the keyboard (-1) below the
// selected cell. False for a point elsewhere (the scroll bar).
bool StringGrid::ContextPopup(LPARAM where) {
    if (!OnContextPopup) return false;
    POINT screen{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (screen.x == -1 && screen.y == -1) {
        // The selected row may have been scrolled away, so it is brought back first to give the
        // menu a real place.
        ScrollIntoView(row_);
        const RECT cell = CellRect(col_, row_);
        screen = POINT{cell.left, cell.bottom};
        ClientToScreen(Handle(), &screen);
    } else {
        POINT client = screen;
        ScreenToClient(Handle(), &client);
        RECT area{};
        GetClientRect(Handle(), &area);
        int col = 0;
        int row = 0;
        // The client area is tested as well, because columns wider than the window would let
        // HitTest find a cell under the scroll bar. The menu is raised for col_ and row_, which
        // the right button's press has already set.
        if (!PtInRect(&area, client) || !HitTest(client, col, row)) return false;
    }
    OnContextPopup(col_, row_, screen);
    return true;
}

void StringGrid::ShowEditor() {
    // Does nothing while editing is off, so callers check editorVisible_ afterwards if they depend
    // on an open editor.
    if (!editing_ || col_ < fixedCols_) return;
    if (!editor_.Handle()) editor_.Create();
    ScrollIntoView(row_);
    settingEditorText_ = true;
    SetWindowTextA(editor_.Handle(), Cell(col_, row_).c_str());
    settingEditorText_ = false;
    editorVisible_ = true;
    PositionEditor();
    ShowWindow(editor_.Handle(), SW_SHOW);
    ::SetFocus(editor_.Handle());
    // The whole text is selected, so the first character typed replaces it.
    SendMessageA(editor_.Handle(), EM_SETSEL, 0, -1);
}

void StringGrid::HideEditor() {
    if (!editorVisible_) return;
    // The flag is cleared first: hiding or moving the focus can send the editor WM_KILLFOCUS, and
    // a nested call then ends at the check above. The grid takes the focus only if the editor had
    // it, so a click on another control keeps it there.
    editorVisible_ = false;
    const bool hadFocus = GetFocus() == editor_.Handle();
    ShowWindow(editor_.Handle(), SW_HIDE);
    if (hadFocus) ::SetFocus(Handle());
    InvalidateRect(Handle(), nullptr, FALSE);
}

void StringGrid::PositionEditor() {
    const RECT cell = CellRect(col_, row_);
    SetWindowPos(editor_.Handle(), HWND_TOP, cell.left, cell.top + 1, cell.right - cell.left, cell.bottom - cell.top - 1,
                 SWP_NOACTIVATE);
    SendMessageA(editor_.Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(textMargin_ - 1, 0));
}

void StringGrid::EditorTextChanged() {
    if (settingEditorText_ || !editorVisible_) return;
    const int length = GetWindowTextLengthA(editor_.Handle());
    // One more byte holds the terminating null that GetWindowText writes; the resize then cuts the
    // string to the characters copied.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(editor_.Handle(), text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    const int col = col_;
    const int row = row_;
    cells_[static_cast<size_t>(col)][static_cast<size_t>(row)] = text;
    // The handler gets a local copy, so the text stays intact even if the handler changes the same
    // cell through SetCell.
    if (OnSetEditText) OnSetEditText(col, row, text);
}

void StringGrid::DoubleClicked() {
    // The first click of the pair may have started the timer; stopping it keeps the editor from
    // opening after the double click.
    KillTimer(Handle(), EditorTimer);
    if (OnDblClick) OnDblClick();
}

void StringGrid::CellEditor::Create() {
    // Created without a size and hidden; PositionEditor and ShowEditor do the rest. The font is
    // passed on here because the grid may have received it before the editor existed.
    CreateSubclassed("Edit", 0, "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 0, 0, grid_.Handle());
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(grid_.font_), FALSE);
    // A limit of 0 means the largest length an Edit allows, instead of its default limit.
    SendMessageA(Handle(), EM_SETLIMITTEXT, 0, 0);
}

LRESULT StringGrid::CellEditor::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (grid_.KeyDownHandled(wParam)) return 0;
        // Keys that change the row go to the grid, while Left, Right and plain Home and End stay
        // with the Edit to move its caret. Ctrl+Home and Ctrl+End jump to the grid's corners.
        switch (wParam) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            grid_.KeyDown(wParam);
            return 0;
        case VK_HOME:
        case VK_END:
            if (GetKeyState(VK_CONTROL) < 0) {
                grid_.KeyDown(wParam);
                return 0;
            }
            break;
        default:
            break;
        }
        break;
    case WM_LBUTTONDBLCLK: {
        const LRESULT result = DefaultHandler(message, wParam, lParam);
        grid_.DoubleClicked();
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = DefaultHandler(message, wParam, lParam);
        // wParam is the window gaining the focus. When that is the grid, the editor stays open,
        // and the grid's own handling, such as a click on another cell, closes it.
        if (reinterpret_cast<HWND>(wParam) != grid_.Handle()) grid_.HideEditor();
        return result;
    }
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

LRESULT StringGrid::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; DrawsItself(message, result)) return result;
    switch (message) {
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        if (editor_.Handle()) SendMessageA(editor_.Handle(), WM_SETFONT, wParam, FALSE);
        if (LOWORD(lParam)) InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE:
        // In a dialog's message loop the arrows would otherwise move between controls. Tab is not
        // asked for, so it still leaves the grid.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        UpdateScrollBar();
        // A taller window may leave empty space below the last row, so the same top row is clamped
        // again: 100 rows at top 90 go back to 80 when 20 become visible.
        SetTopRow(topRow_);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        if (!KeyDownHandled(wParam)) KeyDown(wParam);
        return 0;
    case WM_CONTEXTMENU:
        if (ContextPopup(lParam)) return 0;
        break;
    case WM_CHAR:
        // A character typed on a cell starts editing it with that character.
        if (wParam >= 32 && editing_ && !editorVisible_) {
            ShowEditor();
            if (editorVisible_) SendMessageA(editor_.Handle(), WM_CHAR, wParam, lParam);
        }
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != Handle()) ::SetFocus(Handle());
        KillTimer(Handle(), EditorTimer);
        int col = 0;
        int row = 0;
        if (!HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, col, row) || col < fixedCols_) return 0;
        if (col == col_ && row == row_ && !(wParam & MK_SHIFT)) {
            // A click on the selected cell edits it, unless it is the first
            // half of a double click.
            if (editing_) SetTimer(Handle(), EditorTimer, GetDoubleClickTime(), nullptr);
        } else {
            MoveCurrent(col, row, (wParam & MK_SHIFT) != 0, false);
        }
        selecting_ = true;
        // With the capture, the button's release is reported even outside the window, so the drag
        // ends there too.
        SetCapture(Handle());
        return 0;
    }
    case WM_MOUSEMOVE:
        if (selecting_ && (wParam & MK_LBUTTON)) {
            int col = 0;
            int row = 0;
            // A row cut off at the lower edge is left out, as selecting it would scroll the grid
            // under the still mouse. A real drag also stops the pending editor.
            if (HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, col, row) && col >= fixedCols_ &&
                row < topRow_ + VisibleRowCount() && (col != col_ || row != row_)) {
                KillTimer(Handle(), EditorTimer);
                MoveCurrent(col, row, true, false);
            }
        }
        return 0;
    case WM_RBUTTONDOWN: {
        if (GetFocus() != Handle()) ::SetFocus(Handle());
        KillTimer(Handle(), EditorTimer);
        int col = 0;
        int row = 0;
        if (HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, col, row)) {
            MoveCurrent(std::max(col, fixedCols_), row, false, false);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (selecting_) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once. That message
            // also ends a drag when another window takes the capture.
            selecting_ = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        selecting_ = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        DoubleClicked();
        return 0;
    case WM_TIMER:
        if (wParam == EditorTimer) {
            // Windows timers repeat, so this one is stopped at its first tick. The focus may have
            // gone elsewhere while it waited, and then no editor opens.
            KillTimer(Handle(), EditorTimer);
            if (GetFocus() == Handle()) ShowEditor();
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        // Turning the wheel away from the user gives a positive delta: one notch of 120 takes the
        // top row from 10 to 7.
        SetTopRow(topRow_ - notches * 3);
        return 0;
    }
    case WM_VSCROLL: {
        int top = topRow_;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= VisibleRowCount();
            break;
        case SB_PAGEDOWN:
            top += VisibleRowCount();
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = rowCount_;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            // The position is asked for because the message itself carries only 16 bits, too few
            // for rows beyond 65535.
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(Handle(), SB_VERT, &info);
            top = info.nTrackPos;
            break;
        }
        default:
            break;
        }
        SetTopRow(top);
        return 0;
    }
    case WM_COMMAND:
        // Menu commands come with an lParam of 0, which would equal the handle of an editor not
        // yet created, so the handle is tested too.
        if (reinterpret_cast<HWND>(lParam) == editor_.Handle() && editor_.Handle() && HIWORD(wParam) == EN_CHANGE) EditorTextChanged();
        return 0;
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

void StringGrid::Paint(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    SelectObject(dc, font_ ? font_ : Application::DefaultFont(Dpi()));
    // The whole client area is filled here, also beside and below the cells, so repaints can be
    // requested without erasing the background.
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));

    // The editor holding the focus counts as the grid's own.
    const bool focused = GetFocus() == Handle() || (editorVisible_ && GetFocus() == editor_.Handle());
    const COLORREF fixedColor = fixedColor_ == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : fixedColor_;
    HBRUSH fixedBrush = CreateSolidBrush(fixedColor);
    const int firstSelectedCol = std::min(anchorCol_, col_);
    const int lastSelectedCol = std::max(anchorCol_, col_);

    for (int row = topRow_; row < rowCount_; ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            const RECT cell = CellRect(col, row);
            if (cell.top >= client.bottom) break;
            if (cell.left >= client.right) break;
            const bool fixed = col < fixedCols_;
            // Grid lines to the right of and below the cell: dark around the
            // fixed cells, light between the others.
            HBRUSH lineBrush = GetSysColorBrush(fixed ? COLOR_WINDOWFRAME : COLOR_BTNFACE);
            // Both strips include the corner at the lower right, so the lines meet without a gap.
            RECT right{cell.right, cell.top, cell.right + LineWidth, cell.bottom + LineWidth};
            RECT below{cell.left, cell.bottom, cell.right + LineWidth, cell.bottom + LineWidth};
            FillRect(dc, &right, lineBrush);
            FillRect(dc, &below, lineBrush);

            const bool current = col == col_ && row == row_;
            const bool inRange = !fixed && col >= firstSelectedCol && col <= lastSelectedCol &&
                                 row >= SelectionTop() && row <= SelectionBottom();
            // The selected cell of a focused grid shows the focus rectangle
            // instead of the highlight.
            const bool highlighted = inRange && !(current && focused);
            COLORREF textColor = GetSysColor(COLOR_WINDOWTEXT);
            if (fixed) {
                FillRect(dc, &cell, fixedBrush);
                RECT edge = cell;
                DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
                textColor = GetSysColor(COLOR_BTNTEXT);
            } else if (highlighted) {
                FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
                textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
            } else {
                FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
            }
            const std::string& text = Cell(col, row);
            if (!text.empty()) {
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, textColor);
                // Clipping to the cell keeps a long text from running over the grid line and into
                // the next column.
                ExtTextOutA(dc, cell.left + textMargin_, cell.top + textMargin_, ETO_CLIPPED, &cell, text.c_str(),
                            static_cast<UINT>(text.size()), nullptr);
            }
            // DrawFocusRect inverts pixels, so it comes after the fill and the text; a second call
            // on the same cell would erase it.
            if (current && focused && !fixed && !editorVisible_) DrawFocusRect(dc, &cell);
        }
    }

    // This brush was created for this paint and must be freed, unlike the system colour brushes,
    // which belong to Windows.
    DeleteObject(fixedBrush);
}

}  // namespace telvo::widgets
