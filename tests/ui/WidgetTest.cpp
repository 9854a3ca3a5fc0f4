// The controls as the main window will use them: the spin edit's text and
// change events, the string grid's selection, edit, key and context menu
// events, the list box's click event, bitmap button pictures and tooltips,
// a label's new text, and text of the user's or of a server shown as it is
// (the tray icon's tip too).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "UserDriver.h"
#include "support/Tray.h"
#include "support/Waits.h"
#include "ui/Resources.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/SpinEdit.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/TrayIcon.h"

using namespace telvo::widgets;

namespace {

// The controls of the main window, in their places.
class Panel : public Form {
public:
    // The grid gets 2 columns and 35 rows: column 0 holds the captions "Button 0" to "Button 34",
    // column 1 starts empty and is what the tests type into. A change of these counts or of the
    // spin edit's limits 1 and 20 breaks the numbers the tests expect.
    Panel() : Form(FormFrame::Sizeable, "Panel", 311, 258) {
        progs.Create(*this, 8, 32, 145, 169);
        progs.SetItemHeight(13);
        keylist.Create(*this, 160, 32, 145, 169, 2, 35, 62, 18);
        keylist.SetFixedColor(GetSysColor(COLOR_WINDOW));
        keylist.SetEditing(true);
        for (int row = 0; row < 35; ++row) keylist.SetCell(0, row, "Button " + std::to_string(row));
        field.Create(*this, 8, 208, 100, 21);
        RepCount.Create(*this, 232, 202, 73, 22, 1, 20, 5);
        AddBut.Create(*this, 9, 232, 67, 22, "Add");
        AddBut.SetGlyph(IDB_ADDPROFILE);
        AddBut.SetHint("Add profile");
        BitBtn3.Create(*this, 278, 232, 27, 22, "");
        BitBtn3.SetGlyph(IDB_ABOUT);
        SetPosition(200, 150);
    }
    ListBox progs;
    StringGrid keylist;
    Edit field;
    SpinEdit RepCount;
    BitBtn AddBut;
    BitBtn BitBtn3;
};

// The message is posted, so the call returns without waiting for the form to handle it. Each
// script given to RunModal ends with this.
void Close(const User&, Form& form) { PostMessageA(form.Handle(), WM_CLOSE, 0, 0); }

// CellRect is asked for through user.Ui(), as the scripts do for other state of the controls. It
// is in the grid's client coordinates, so the centre is converted to screen coordinates, which the
// mouse functions take.
POINT CellPoint(const User& user, StringGrid& grid, int col, int row) {
    const RECT cell = user.Ui().Get<RECT>([&] { return grid.CellRect(col, row); });
    return User::ClientToScreenPoint(grid.Handle(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
}

void ClickCell(const User& user, StringGrid& grid, int col, int row) {
    const POINT point = CellPoint(user, grid, col, row);
    user.Click(point.x, point.y);
}

// Home puts the caret before the text and Shift+End selects to its end, so whatever is typed next
// replaces the old text.
void SelectAllText(const User& user) {
    user.Press(VK_HOME);
    user.Press(VK_END, true);
}

// A button drawn into a bitmap, as the form draws it.
struct Rendering {
    int width;
    int height;
    std::vector<COLORREF> pixels;
    // Pixels are stored row by row from the top, so in a picture 27 wide the point (3, 2) is at 2
    // * 27 + 3 = 57. There is no range check: x and y must lie inside the picture.
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    int Count(COLORREF color) const {
        int count = 0;
        for (COLORREF pixel : pixels) count += pixel == color;
        return count;
    }
};

// Sends the form the WM_DRAWITEM message an owner-drawn button causes, but with a memory DC in it,
// so the form need not be on the screen. SendMessageA returns only when the message is handled, so
// the pixels can be read straight after it.
Rendering Render(Form& form, BitBtn& button, bool disabled) {
    const int width = button.Width();
    const int height = button.Height();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen, not dc: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would have no colours to count.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(button.Id());
    item.itemAction = ODA_DRAWENTIRE;
    // This sets only the state told to the drawing code; the button itself is disabled by the
    // caller with SetEnabled.
    item.itemState = disabled ? ODS_DISABLED : 0;
    item.hwndItem = button.Handle();
    item.hDC = dc;
    item.rcItem = RECT{0, 0, width, height};
    SendMessageA(form.Handle(), WM_DRAWITEM, static_cast<WPARAM>(button.Id()), reinterpret_cast<LPARAM>(&item));
    Rendering rendering{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rendering.pixels.push_back(GetPixel(dc, x, y));
    }
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return rendering;
}

// The text pixels of an area of a window (those unlike its top left
// pixel), cut to their bounding box: the shape of the text drawn there,
// wherever in the area and in whatever colours.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<bool> set;
    friend bool operator==(const Ink&, const Ink&) = default;
    friend void PrintTo(const Ink& ink, std::ostream* out) {
        *out << ink.width << " x " << ink.height << " pixels of text";
    }
};

Ink InkOf(HDC dc, const RECT& area) {
    const COLORREF background = GetPixel(dc, area.left, area.top);
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (GetPixel(dc, x, y) == background) continue;
            box = RECT{std::min(box.left, static_cast<LONG>(x)), std::min(box.top, static_cast<LONG>(y)),
                       std::max(box.right, static_cast<LONG>(x + 1)), std::max(box.bottom, static_cast<LONG>(y + 1))};
        }
    }
    Ink ink;
    if (box.left >= box.right) return ink;
    ink.width = box.right - box.left;
    ink.height = box.bottom - box.top;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) ink.set.push_back(GetPixel(dc, x, y) != background);
    return ink;
}

Ink InkOf(HWND window, const RECT& area) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(window);
    const Ink ink = InkOf(dc, area);
    ReleaseDC(window, dc);
    return ink;
}

// The shape of text drawn as it is (DT_NOPREFIX) in a font.
Ink InkAsItIs(HFONT font, const std::string& text) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 60);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT area{0, 0, 400, 60};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT place{4, 4, 400, 60};
    DrawTextA(dc, text.c_str(), -1, &place, DT_SINGLELINE | DT_NOPREFIX);
    const Ink ink = InkOf(dc, area);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return ink;
}

HFONT FontOf(const Form& form, HWND window) {
    auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    return font ? font : Application::DefaultFont(form.Dpi());
}

}  // namespace

// Expected changes, step by step: typing gives "1", "12", "-12"; Tab clamps to "1"; "2", "25"
// clamp to "20"; Up adds nothing, Down gives "19", the up button "20"; then "+", which Tab turns
// into "1"; SetValue(1) adds nothing and SetValue(30) gives "20".
TEST(SpinEdit, TypingSteppingAndClamping) {
    Panel panel;
    SpinEdit& spin = panel.RepCount;
    std::vector<std::string> changes;
    spin.OnChange = [&] { changes.push_back(spin.Text()); };
    int typedValue = 0;
    int nonInteger = 0;
    RunModal(panel, [&](User& user) {
        user.ClickOn(spin.Handle(), 10);
        SelectAllText(user);
        user.Type("12");
        user.Type("a");  // refused
        user.Press(VK_HOME);
        user.Type("-");
        // Read before Tab, while the text is still out of range: Value() gives -12 as typed, and
        // the clamping to 1 comes only with the loss of focus.
        typedValue = user.Ui().Get<int>([&] { return spin.Value(); });
        user.Press(VK_TAB);  // clamped as it loses the focus

        user.ClickOn(spin.Handle(), 10);
        SelectAllText(user);
        user.Type("25");
        user.Press(VK_TAB);

        user.ClickOn(spin.Handle(), 10);
        user.Press(VK_UP);  // already the maximum: nothing
        user.Press(VK_DOWN);
        const RECT buttons = [&] {
            RECT r{};
            GetClientRect(spin.UpDownHandle(), &r);
            return r;
        }();
        // A quarter of the way down is the middle of the upper of the two stacked arrows.
        user.ClickOn(spin.UpDownHandle(), buttons.right / 2, buttons.bottom / 4);  // the up button

        // There is no click on the field here: the keys reach it because it has the focus after
        // the click on the arrow.
        SelectAllText(user);
        user.Type("+");
        // A lone "+" is accepted as text but is no number yet; Value() then gives the minimum, 1.
        nonInteger = user.Ui().Get<int>([&] { return spin.Value(); });
        user.Press(VK_TAB);

        user.Ui().Call([&] {
            spin.SetValue(1);   // already shown: nothing
            spin.SetValue(30);  // clamped
        });
        Close(user, panel);
    });
    EXPECT_EQ(typedValue, -12);
    EXPECT_EQ(nonInteger, 1);
    EXPECT_EQ(changes, (std::vector<std::string>{"1", "12", "-12", "1", "2", "25", "20", "19", "20", "+", "1", "20"}));
}

TEST(StringGrid, SelectionAndEditEvents) {
    Panel panel;
    StringGrid& grid = panel.keylist;
    struct Selection {
        int col;
        int row;
        int rowBefore;  // where the selection was when the event came
        bool operator==(const Selection& other) const {
            return col == other.col && row == other.row && rowBefore == other.rowBefore;
        }
    };
    std::vector<Selection> selections;
    // Row() is read inside the event to show that it comes before the selection moves: the first
    // entry, {1, 3, 0}, asks for row 3 while row 0 is still selected.
    grid.OnSelectCell = [&](int col, int row, bool&) { selections.push_back({col, row, grid.Row()}); };
    std::vector<std::string> edits;  // "row:text of the event|text of the cell"
    grid.OnSetEditText = [&](int col, int row, const std::string& text) {
        // The cell is read inside the event to show that it has the new text by then: "1,3:ab|ab"
        // is column 1, row 3, after the second letter.
        edits.push_back(std::to_string(col) + "," + std::to_string(row) + ":" + text + "|" + grid.Cell(col, row));
    };
    int doubleClicks = 0;
    grid.OnDblClick = [&] { ++doubleClicks; };
    int rangeTop = -1;
    int rangeBottom = -1;
    bool editorFollowed = false;

    RunModal(panel, [&](User& user) {
        ClickCell(user, grid, 1, 3);
        // Had this click moved the selection, the Down below would start from row 5; the expected
        // {1, 4, 3} shows it starts from row 3.
        ClickCell(user, grid, 0, 5);  // the fixed column takes no selection
        user.Type("abc");              // typing on the cell edits it
        Screenshot("StringGridEditing");
        user.Press(VK_DOWN);           // moves on, still editing
        editorFollowed = user.Ui().Get<bool>([&] { return grid.EditorVisible(); });
        user.Type("x");
        user.Press(VK_TAB);  // the focus leaves: the editor closes, the text stays

        ClickCell(user, grid, 1, 6);
        // Shift+Down keeps row 6 as the fixed end and moves the other to 7, then 8, with a select
        // event for each step.
        user.Press(VK_DOWN, true);
        user.Press(VK_DOWN, true);
        rangeTop = user.Ui().Get<int>([&] { return grid.SelectionTop(); });
        rangeBottom = user.Ui().Get<int>([&] { return grid.SelectionBottom(); });
        Screenshot("StringGridRange");

        const POINT cell = CellPoint(user, grid, 1, 2);
        // The two clicks give one select event, {1, 2, 8}, and reduce the range 6 to 8 to row 2
        // alone, as the checks after the run show.
        user.DoubleClick(cell.x, cell.y);
        user.WaitUntil([&] { return user.Ui().Get<int>([&] { return doubleClicks; }) == 1; }, "the double click");
        // F2 opens the editor without typing; End takes the caret behind any text, so the letters
        // are appended. The form is then closed with the editor still open.
        user.Press(VK_F2);
        user.Press(VK_END);
        user.Type("yz");
        Close(user, panel);
    });
    EXPECT_EQ(selections, (std::vector<Selection>{{1, 3, 0}, {1, 4, 3}, {1, 6, 4}, {1, 7, 6}, {1, 8, 7}, {1, 2, 8}}));
    EXPECT_EQ(edits, (std::vector<std::string>{"1,3:a|a", "1,3:ab|ab", "1,3:abc|abc", "1,4:x|x", "1,2:y|y",
                                               "1,2:yz|yz"}));
    EXPECT_TRUE(editorFollowed);
    EXPECT_EQ(rangeTop, 6);
    EXPECT_EQ(rangeBottom, 8);
    EXPECT_EQ(grid.Cell(1, 3), "abc");
    EXPECT_EQ(grid.Cell(1, 4), "x");
    EXPECT_EQ(grid.SelectionTop(), 2);
    EXPECT_EQ(grid.SelectionBottom(), 2);
    EXPECT_EQ(doubleClicks, 1);
}

TEST(StringGrid, KeepsTheSelectedRowInView) {
    Panel panel;
    StringGrid& grid = panel.keylist;
    RunModal(panel, [&](User& user) {
        user.ClickOn(grid.Handle(), 100, 5);
        user.Press(VK_NEXT);
        user.Press(VK_NEXT);
        // Ctrl+End selects the last row, 34. It must end up as the lowest visible one: with 9 rows
        // visible, for example, TopRow is 35 - 9 = 26.
        user.Press(VK_END, false, true);
        Close(user, panel);
    });
    EXPECT_EQ(grid.Row(), 34);
    EXPECT_EQ(grid.TopRow(), 35 - grid.VisibleRowCount());
    RECT client{};
    GetClientRect(grid.Handle(), &client);
    const RECT last = grid.CellRect(1, 34);
    EXPECT_FALSE(IsRectEmpty(&last));
    // The row must be visible to its lower edge, not cut off by the end of the client area.
    EXPECT_LE(last.bottom, client.bottom);
}

TEST(StringGrid, KeysAndContextMenuForItsUserAndNewTextUnderTheEditor) {
    Panel panel;
    StringGrid& grid = panel.keylist;
    // F3 is kept from the grid and its editor; the handler gives the selected
    // cell new text, which an editor open on it shows, without an edit event.
    std::vector<std::string> keys;
    // Setting key to 0 uses the key up; other keys are noted and passed on unchanged. As the list
    // also takes in those, the check at the end counts only F3.
    grid.OnKeyDown = [&](WORD& key) {
        keys.push_back(std::to_string(key));
        if (key != VK_F3) return;
        key = 0;
        grid.SetCell(grid.Col(), grid.Row(), "new");
    };
    std::vector<std::string> edits;
    grid.OnSetEditText = [&](int col, int row, const std::string& text) {
        edits.push_back(std::to_string(col) + "," + std::to_string(row) + ":" + text + "|" + grid.Cell(col, row));
    };
    std::vector<std::string> popups;
    grid.OnContextPopup = [&](int col, int row, POINT) { popups.push_back(std::to_string(col) + "," + std::to_string(row)); };
    std::string editorText;
    RunModal(panel, [&](User& user) {
        ClickCell(user, grid, 1, 3);
        user.Type("old");
        // The handler's SetCell shows in the open editor, but edits must still end with
        // "1,3:old|old": only the user's typing raises OnSetEditText.
        user.Press(VK_F3);  // in the editor
        editorText = WindowText(grid.EditorHandle());
        user.Press(VK_ESCAPE);
        user.Press(VK_F3);  // on the grid
        // The scroll bar keeps its own menu; a cell raises the event.
        RECT bounds{};
        GetWindowRect(grid.Handle(), &bounds);
        // The window rectangle includes the scroll bar, so 8 pixels in from its right edge hits
        // the bar, not a cell.
        user.RightClick(bounds.right - 8, bounds.top + 40);
        const POINT cell = CellPoint(user, grid, 1, 4);
        // The right click also selects its cell: Row() is 4 afterwards.
        user.RightClick(cell.x, cell.y);
        Close(user, panel);
    });
    EXPECT_EQ(editorText, "new");
    EXPECT_EQ(edits, (std::vector<std::string>{"1,3:o|o", "1,3:ol|ol", "1,3:old|old"}));
    EXPECT_EQ(grid.Cell(1, 3), "new");
    EXPECT_EQ(popups, (std::vector<std::string>{"1,4"}));
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), std::to_string(VK_F3)), 2);
}

// A click and an arrow key both raise OnClick, with ItemIndex() already at the new entry, giving 0
// and 1. The two SetItemIndex calls, before and during the run, add nothing to the list.
TEST(ListBox, ClickEventOnlyForTheUsersChoice) {
    Panel panel;
    for (const char* name : {"Notepad", "Winamp", "Media Player"}) panel.progs.Add(name);
    std::vector<int> clicks;
    panel.progs.OnClick = [&] { clicks.push_back(panel.progs.ItemIndex()); };
    panel.progs.SetItemIndex(2);
    RunModal(panel, [&](User& user) {
        user.ClickOn(panel.progs.Handle(), 30, 6);  // the first entry
        user.Press(VK_DOWN);
        user.Ui().Call([&] { panel.progs.SetItemIndex(2); });
        Close(user, panel);
    });
    EXPECT_EQ(clicks, (std::vector<int>{0, 1}));
    EXPECT_EQ(panel.progs.ItemIndex(), 2);
}

// A label given a longer text shows it as a label made with it does: the
// static control draws a new text at once in its old size, where it wraps.
TEST(Label, ANewTextIsDrawnWholeInTheNewSize) {
    Form form(FormFrame::Dialog, "Labels", 300, 60);
    Label changed;
    Label made;
    changed.Create(form, 8, 8, "Last signal: none yet");
    made.Create(form, 8, 30, "Last signal: KEY_MUTE of testremote");
    form.Show();
    // The short text has to be painted before it is replaced, or there would be no old drawing for
    // the new one to leave traces of.
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    changed.SetText("Last signal: KEY_MUTE of testremote");
    // Without RDW_INVALIDATE this paints only what is already marked for repainting, so an area
    // SetText failed to mark would stay stale and show up in the comparison.
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_EQ(changed.Width(), made.Width());
    ASSERT_EQ(changed.Height(), made.Height());
    // Each label is read through its own DC, whose origin is the label's corner, so their
    // different places on the form don't matter.
    const auto pixels = [](const Label& label) {
        std::vector<COLORREF> seen;
        HDC dc = GetDC(label.Handle());
        for (int y = 0; y < label.Height(); ++y)
            for (int x = 0; x < label.Width(); ++x) seen.push_back(GetPixel(dc, x, y));
        ReleaseDC(label.Handle(), dc);
        return seen;
    };
    EXPECT_EQ(pixels(changed), pixels(made));
    form.Hide();
}

// Names of the user's and of a server show as they are: & is no access key
// (A&B would show as AB, B underlined) in a label, a list box entry and a
// grid cell alike.
TEST(Widgets, AnAmpersandShowsAsItIs) {
    const std::string text = "A&B && C";
    Form form(FormFrame::Dialog, "Names", 300, 120);
    Label label;
    label.Create(form, 8, 8, text);
    ListBox list;
    list.Create(form, 8, 30, 120, 60);
    list.Add(text);
    StringGrid grid;
    grid.Create(form, 140, 30, 150, 60, 2, 3, 62, 18);
    grid.SetCell(1, 2, text);
    form.Show();

    RECT labelArea{};
    GetClientRect(label.Handle(), &labelArea);
    RECT entry{};
    SendMessageA(list.Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&entry));
    RECT cell = grid.CellRect(1, 2);
    // Inside a focus rectangle or the grid's lines.
    InflateRect(&entry, -1, -1);
    InflateRect(&cell, -1, -1);
    struct Shown {
        const char* name;
        HWND window;
        RECT area;
    };
    for (const Shown& shown : {Shown{"label", label.Handle(), labelArea}, Shown{"list box", list.Handle(), entry},
                               Shown{"grid", grid.Handle(), cell}}) {
        const Ink drawn = InkOf(shown.window, shown.area);
        EXPECT_GT(drawn.width, 0) << shown.name;
        EXPECT_EQ(drawn, InkAsItIs(FontOf(form, shown.window), text)) << shown.name;
    }
    EXPECT_EQ(WindowText(label.Handle()), text);
    form.Hide();
}

// The tray icon's tip shows as it is too, though the taskbar's tooltip
// takes & for an access key.
TEST(TrayIcon, ItsTipShowsAsItIs) {
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";
    const std::string text = "A&B && C";
    TrayIcon icon(IDI_PROGRAM, text);
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    HFONT font = CreateFontIndirectA(&metrics.lfStatusFont);
    // The taskbar's tooltip draws in the status font.
    const Ink expected = InkAsItIs(font, text);
    Ink drawn;
    RunWhileShown([&](User& user) {
        const POINT point = TrayIconPoint();
        user.MoveTo(point.x - 3, point.y);
        user.MoveTo(point.x, point.y);
        HWND tooltip = nullptr;
        DWORD taskbar = 0;
        GetWindowThreadProcessId(FindWindowA("Shell_TrayWnd", nullptr), &taskbar);
        user.WaitUntil(
            [&] { return (tooltip = User::FindVisibleWindow("tooltips_class32", nullptr, taskbar)) != nullptr; },
            "the tip");
        // Inside its border, once drawn whole: a busy machine may show it
        // half drawn first.
        user.WaitUntil(
            [&] {
                RECT area{};
                GetWindowRect(tooltip, &area);
                InflateRect(&area, -2, -2);
                HDC screen = GetDC(nullptr);
                drawn = InkOf(screen, area);
                ReleaseDC(nullptr, screen);
                return drawn == expected;
            },
            "the tip's text as it is");
        user.MoveTo(200, 200);
    });
    EXPECT_EQ(drawn, expected);
    DeleteObject(font);
}

TEST(BitBtn, PictureIsTransparentAndGreyedWhenDisabled) {
    Panel panel;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF red = RGB(0xFF, 0, 0);
    const COLORREF blue = RGB(0, 0, 0xFF);
    // The picture's background colour, which must not reach the button: the button face has to
    // show in its place.
    const COLORREF transparent = RGB(0xFF, 0, 0xFF);

    const Rendering enabled = Render(panel, panel.AddBut, false);
    EXPECT_GT(enabled.Count(red), 0);
    EXPECT_GT(enabled.Count(blue), 0);
    EXPECT_EQ(enabled.Count(transparent), 0);
    EXPECT_GT(enabled.Count(face), 0);

    // The button is disabled and the draw item says so too, so both sources of the state agree.
    panel.AddBut.SetEnabled(false);
    const Rendering disabled = Render(panel, panel.AddBut, true);
    EXPECT_EQ(disabled.Count(red), 0);
    EXPECT_EQ(disabled.Count(blue), 0);
    EXPECT_EQ(disabled.Count(transparent), 0);
    EXPECT_GT(disabled.Count(GetSysColor(COLOR_BTNSHADOW)), 0);

    // A picture without a caption sits in the middle.
    const Rendering about = Render(panel, panel.BitBtn3, false);
    const COLORREF yellow = RGB(0xFF, 0xFF, 0);
    // Both start outside the picture so that the first yellow pixel replaces them; right stays -1
    // if there is none, which the assertion below catches.
    int left = about.width;
    int right = -1;
    for (int y = 0; y < about.height; ++y) {
        for (int x = 0; x < about.width; ++x) {
            if (about.At(x, y) == yellow) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0);
    // The free columns on both sides are compared. With a width of 27 and yellow from 6 to 19 they
    // are 6 and 27 - 1 - 19 = 7; a difference of 1 is allowed because an odd remainder can't be
    // halved.
    EXPECT_LE(std::abs(left - (about.width - 1 - right)), 1);
}

TEST(BitBtn, HintShowsAsATooltip) {
    Panel panel;
    std::string tip;
    RunModal(panel, [&](User& user) {
        const POINT middle = User::ClientToScreenPoint(panel.AddBut.Handle(), 30, 11);
        user.MoveTo(middle.x - 5, middle.y);
        user.MoveTo(middle.x, middle.y);
        HWND tooltip = nullptr;
        user.WaitUntil([&] { return (tooltip = User::FindVisibleWindow("tooltips_class32", nullptr)) != nullptr; },
                       "the tooltip");
        tip = WindowText(tooltip);
        Screenshot("Tooltip");
        Close(user, panel);
    });
    EXPECT_EQ(tip, "Add profile");
    // A hint shows as it is too: no & taken for an access key, no end at a tab.
    EXPECT_TRUE(GetWindowLongA(panel.TooltipWindow(), GWL_STYLE) & TTS_NOPREFIX);
}
