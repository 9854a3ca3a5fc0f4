// The Run application dialog driven with the mouse and the keyboard: the
// Browse caption follows the selected row, Browse and a double click pick a
// file for that row, the grid and the check box edit the application table
// at once, and closing undoes nothing.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "UserDriver.h"
#include "ui/Unit3.h"

using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::widgets;
using namespace telvo::ui;

namespace {

// A fresh folder under the temporary folder holding empty files.
std::string MakeFolder(const std::vector<std::string>& files) {
    // The process id and this running number keep folders apart: the first call in process 1234
    // makes telvo-ui-1234-1, the next telvo-ui-1234-2. So a test that lists its folder does not
    // see the files of another test in the same run.
    static int folders = 0;
    char temp[MAX_PATH];
    // The path comes back with its closing backslash, so the folder's name is joined to it
    // directly.
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "telvo-ui-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(++folders);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const std::string& file : files) {
        // CREATE_ALWAYS empties a file of the same name left by an earlier process with this id.
        // The share mode is 0, so the handle is closed at once: while it is open, others cannot
        // open the file.
        HANDLE handle = CreateFileA((folder + "\\" + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(handle);
    }
    return folder;
}

// Gives each test its own folder, table and dialog. Inside RunModal's script the table and the
// form's state are read through user.Ui(), on the windows' thread; once RunModal has returned, the
// tests read them directly.
class RunApplicationDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Three of the names match the dialog's first filter and notes.txt only the second, so the
        // listing shows which filter is in force.
        folder = MakeFolder({"player.exe", "tool.pif", "old.com", "notes.txt"});
        // Set before the form is made, so that the grid has an entry to show from the start. It
        // also gives the tests a row whose text must survive changes to other rows.
        table.SetProgramPath(1, "cd.exe");
        form = std::make_unique<TProgsform>(table);
        form->SetPosition(300, 150);
    }

    std::string Caption(User& user) const { return WindowText(form->BitBtn2.Handle()); }
    int SelectedRow(User& user) const {
        return user.Ui().Get<int>([this] { return form->SelectedAppRow; });
    }
    // Reads the table and not the grid: a wait on this path ends only when the edit has gone
    // through the dialog into the table.
    std::string Path(User& user, int row) const {
        return user.Ui().Get<std::string>([this, row] { return table.ProgramPath(static_cast<ButtonIndex>(row)); });
    }

    // The middle of a cell on the screen, scrolling it into view with the
    // mouse wheel if it is not.
    POINT CellPoint(User& user, int col, int row) const {
        StringGrid& grid = form->keylist;
        RECT cell{};
        // Each round measures the cell again and turns the wheel by one step if it is not in view:
        // up when the row lies above the top row, otherwise down. After 20 rounds the last
        // rectangle is used as it is.
        for (int attempt = 0; attempt < 20; ++attempt) {
            cell = user.Ui().Get<RECT>([&] { return grid.CellRect(col, row); });
            RECT client{};
            GetClientRect(grid.Handle(), &client);
            const int top = user.Ui().Get<int>([&] { return grid.TopRow(); });
            // A row cut off by the lower edge does not count as in view, because its middle may
            // lie outside the grid. With a client height of 200, a cell from 190 to 214 has its
            // middle at 202, and a click there would miss the grid.
            if (!IsRectEmpty(&cell) && cell.bottom <= client.bottom) break;
            const POINT middle = User::ClientToScreenPoint(grid.Handle(), client.right / 2, client.bottom / 2);
            user.Wheel(middle.x, middle.y, row < top ? 1 : -1);
        }
        return User::ClientToScreenPoint(grid.Handle(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    void ClickCell(User& user, int col, int row) const {
        const POINT point = CellPoint(user, col, row);
        user.Click(point.x, point.y);
    }

    void WaitForCaption(User& user, const std::string& caption) const {
        user.WaitUntil([&] { return Caption(user) == caption; }, "the caption " + caption);
    }


    // Declared before the form and so destroyed after it: the dialog edits this very table and
    // must not outlive it.
    ApplicationTable table;
    std::unique_ptr<TProgsform> form;
    std::string folder;
};

std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// The names the file dialog lists, sorted.
std::vector<std::string> ListedFiles(HWND dialog) {
    // Returns no names while the dialog has no list yet, so a caller that polls inside WaitUntil
    // simply tries again.
    std::vector<std::string> names;
    HWND list = FindDescendant(dialog, "SysListView32");
    if (!list) return names;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[MAX_PATH] = "";
        LVITEMA item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        // The message carries a pointer to the item and its buffer, which works only because the
        // file dialog runs in the test's own process.
        SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
        names.push_back(text);
    }
    // Sorted so that the expected names do not depend on the order the list shows them in.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(RunApplicationDialog, StartsOnRowZeroAndBrowseSetsIt) {
    // The dialog shows the table it was handed.
    EXPECT_EQ(form->keylist.Cell(1, 1), "cd.exe");
    EXPECT_FALSE(form->CheckBox1.Checked());
    const std::string picked = folder + "\\player.exe";
    const int result = RunModal(*form, [&](User& user) {
        EXPECT_EQ(Caption(user), "Browse (TV/FM)");
        user.ClickOn(form->BitBtn2.Handle());
        HWND dialog = user.WaitForFileDialog();
        Screenshot("OpenDialog");
        user.ConfirmFile(dialog, picked);
        // The file dialog hands its result over after it was confirmed; waiting for the table
        // keeps the click on OK from coming before that.
        user.WaitUntil([&] { return Path(user, 0) == picked; }, "row 0 to take the file");
        user.ClickOn(form->BitBtn1.Handle());
    });
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_EQ(form->keylist.Cell(1, 0), picked);
    EXPECT_EQ(table.ProgramPath(0), picked);
    EXPECT_EQ(table.ProgramPath(1), "cd.exe");
}

TEST_F(RunApplicationDialog, ClickedRowIsTheOneBrowseSets) {
    const std::string picked = folder + "\\tool.pif";
    const int result = RunModal(*form, [&](User& user) {
        // Rows 0 to 2 are TV/FM, CD and Power, so the digit buttons start at row 3: row 3 is "1",
        // row 4 is "2", row 5 is "3".
        ClickCell(user, 1, 3);
        EXPECT_EQ(Caption(user), "Browse (1)");
        user.Type("x");
        user.WaitUntil([&] { return Path(user, 3) == "x"; }, "row 3 to take the typed text");
        // Leaves row 3 right after typing there. Its "x" must stay, and the file picked next must
        // go to row 22 alone.
        ClickCell(user, 1, 22);
        WaitForCaption(user, "Browse (Capture)");
        EXPECT_EQ(SelectedRow(user), 22);
        user.ClickOn(form->BitBtn2.Handle());
        user.ConfirmFile(user.WaitForFileDialog(), picked);
        user.WaitUntil([&] { return Path(user, 22) == picked; }, "row 22 to take the file");
        ClickCloseButton(user, form->Handle());
    });
    // The Close button reports Cancel, yet both edits are expected in the table: the result does
    // not decide whether they count.
    EXPECT_EQ(result, ModalResultCancel);
    EXPECT_EQ(table.ProgramPath(22), picked);
    EXPECT_EQ(table.ProgramPath(3), "x");
}

TEST_F(RunApplicationDialog, ArrowKeysMoveTheBrowseCaptionRowByRow) {
    RunModal(*form, [&](User& user) {
        // The grid has the focus when the dialog opens, so the arrow keys reach it without a click
        // first.
        EXPECT_EQ(user.Focus(), form->keylist.Handle());
        const char* const expected[] = {"Browse (CD)", "Browse (Power)", "Browse (1)"};
        for (const char* caption : expected) {
            user.Press(VK_DOWN);
            WaitForCaption(user, caption);
        }
        user.Press(VK_UP);
        WaitForCaption(user, "Browse (Power)");
        // Column 0 never takes the selection.
        user.Press(VK_LEFT);
        EXPECT_EQ(user.Ui().Get<int>([&] { return form->keylist.Col(); }), 1);
        EXPECT_EQ(Caption(user), "Browse (Power)");
        // Down to the last row: the grid scrolls along.
        for (int row = 2; row < 34; ++row) user.Press(VK_DOWN);
        // The selection stood on row 2, and 32 presses take it to row 34.
        WaitForCaption(user, "Browse (Blue)");
        EXPECT_EQ(SelectedRow(user), 34);
        // The selected row could still be hidden or cut off, so its rectangle must be there and
        // end within the grid's client area.
        const RECT last = user.Ui().Get<RECT>([&] { return form->keylist.CellRect(1, 34); });
        RECT client{};
        GetClientRect(form->keylist.Handle(), &client);
        EXPECT_FALSE(IsRectEmpty(&last));
        EXPECT_LE(last.bottom, client.bottom);
        user.Press(VK_RETURN);
    });
}

TEST_F(RunApplicationDialog, DoubleClickBrowsesForTheRowUnderTheMouse) {
    const std::string picked = folder + "\\old.com";
    RunModal(*form, [&](User& user) {
        const POINT cell = CellPoint(user, 1, 5);
        user.DoubleClick(cell.x, cell.y);
        HWND dialog = user.WaitForFileDialog();
        // Checked while the file dialog is still open: the double click has selected the row and
        // changed the caption before browsing starts, so the file goes to row 5.
        EXPECT_EQ(SelectedRow(user), 5);
        EXPECT_EQ(Caption(user), "Browse (3)");
        user.ConfirmFile(dialog, picked);
        user.WaitUntil([&] { return Path(user, 5) == picked; }, "row 5 to take the file");

        // Again on the cell that is now selected, and cancelled: nothing changes.
        user.DoubleClick(cell.x, cell.y);
        dialog = user.WaitForFileDialog();
        user.Press(VK_ESCAPE);
        user.WaitUntil([&] { return !IsWindowVisible(dialog); }, "the file dialog to close");
        EXPECT_EQ(Path(user, 5), picked);

        // On the names column: acts on the row selected before.
        ClickCell(user, 1, 2);
        const POINT name = CellPoint(user, 0, 7);
        user.DoubleClick(name.x, name.y);
        dialog = user.WaitForFileDialog();
        EXPECT_EQ(SelectedRow(user), 2);
        // No such file was made in the folder: a name that does not exist is taken too.
        user.ConfirmFile(dialog, folder + "\\missing.exe");
        user.WaitUntil([&] { return Path(user, 2) == folder + "\\missing.exe"; }, "row 2 to take the file");
        user.Press(VK_RETURN);
    });
    EXPECT_EQ(table.ProgramPath(5), picked);
    EXPECT_EQ(table.ProgramPath(2), folder + "\\missing.exe");
    EXPECT_EQ(table.ProgramPath(7), "");
}

TEST_F(RunApplicationDialog, CancelledFileDialogChangesNothing) {
    RunModal(*form, [&](User& user) {
        ClickCell(user, 1, 1);
        user.ClickOn(form->BitBtn2.Handle());
        HWND dialog = user.WaitForFileDialog();
        // Escape goes to the file dialog in front and closes that one only; the Run application
        // dialog stays open for the click on OK.
        user.Press(VK_ESCAPE);
        user.WaitUntil([&] { return !IsWindowVisible(dialog); }, "the file dialog to close");
        user.ClickOn(form->BitBtn1.Handle());
    });
    EXPECT_EQ(table.ProgramPath(1), "cd.exe");
    EXPECT_EQ(form->keylist.Cell(1, 1), "cd.exe");
}

TEST_F(RunApplicationDialog, FirstFilterListsExecutablesPifAndCom) {
    RunModal(*form, [&](User& user) {
        user.ClickOn(form->BitBtn2.Handle());
        HWND dialog = user.WaitForFileDialog();
        HWND filters = GetDlgItem(dialog, 0x470);  // cmb1, the type of files
        // ASSERT returns from this lambda only, not from the test, and needs the lambda to return
        // void.
        ASSERT_NE(filters, nullptr);
        EXPECT_EQ(ComboItems(filters), (std::vector<std::string>{"Executables (exe,pif,com)", "All files (*.*)"}));
        EXPECT_EQ(SendMessageA(filters, CB_GETCURSEL, 0, 0), 0);

        // Into the folder: its path typed as the file name opens it.
        user.ClickOn(FileNameField(dialog));
        user.Type(folder);
        user.Press(VK_RETURN);
        // Three of the folder's four files: notes.txt is held back by the filter. The list fills
        // some time after Enter, hence the wait before the names are compared.
        user.WaitUntil([&] { return ListedFiles(dialog).size() == 3; }, "the folder's executables");
        EXPECT_EQ(ListedFiles(dialog), (std::vector<std::string>{"old.com", "player.exe", "tool.pif"}));

        // The second filter lists everything.
        user.ClickOn(filters);
        // The opened list stands on entry 0, so one step down reaches "All files (*.*)", and Enter
        // takes it.
        user.Press(VK_DOWN);
        user.Press(VK_RETURN);
        user.WaitUntil([&] { return ListedFiles(dialog).size() == 4; }, "all files");
        EXPECT_EQ(ListedFiles(dialog), (std::vector<std::string>{"notes.txt", "old.com", "player.exe", "tool.pif"}));
        user.Press(VK_ESCAPE);
        user.WaitUntil([&] { return !IsWindowVisible(dialog); }, "the file dialog to close");
        // The focus is back on Browse, which would take Enter: OK by the mouse.
        EXPECT_EQ(user.Focus(), form->BitBtn2.Handle());
        user.ClickOn(form->BitBtn1.Handle());
    });
    EXPECT_EQ(table.ProgramPath(0), "");
}

TEST_F(RunApplicationDialog, TypedPathCountsAtOnceAndReopeningKeepsTheSelection) {
    int result = RunModal(*form, [&](User& user) {
        ClickCell(user, 1, 4);
        WaitForCaption(user, "Browse (2)");
        // Typing on a cell starts editing it; every keystroke is in the table.
        user.Type("C:\\");
        EXPECT_EQ(Path(user, 4), "C:\\");
        user.Type("x.exe");
        EXPECT_EQ(Path(user, 4), "C:\\x.exe");
        ClickCloseButton(user, form->Handle());
    });
    EXPECT_EQ(result, ModalResultCancel);
    EXPECT_EQ(table.ProgramPath(4), "C:\\x.exe");
    EXPECT_EQ(form->keylist.Cell(1, 4), "C:\\x.exe");

    // The same form is shown a second time. Row 4 is still selected and the caption still names
    // it, because the selection belongs to the form and not to one showing.
    result = RunModal(*form, [&](User& user) {
        EXPECT_EQ(Caption(user), "Browse (2)");
        EXPECT_EQ(SelectedRow(user), 4);
        EXPECT_EQ(user.Ui().Get<int>([&] { return form->keylist.Row(); }), 4);
        Screenshot("TProgsform-entries", {form->Handle()});
        // Enter anywhere presses OK.
        user.Press(VK_RETURN);
    });
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_EQ(table.ProgramPath(4), "C:\\x.exe");
}

TEST_F(RunApplicationDialog, CheckBoxSetsTheFlagAtOnce) {
    const int result = RunModal(*form, [&](User& user) {
        user.ClickOn(form->CheckBox1.Handle(), 6);
        user.WaitUntil([&] { return user.Ui().Get<bool>([&] { return table.LaunchWhileProfile(); }); }, "the flag on");
        user.Press(VK_SPACE);
        user.WaitUntil([&] { return !user.Ui().Get<bool>([&] { return table.LaunchWhileProfile(); }); },
                       "the flag off");
        user.Press(VK_SPACE);
        // Alt+O, the access key of "&OK".
        user.Press('O', false, false, true);
    });
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_TRUE(table.LaunchWhileProfile());
    EXPECT_TRUE(form->CheckBox1.Checked());
}
