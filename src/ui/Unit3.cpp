#include "ui/Unit3.h"

#include "remote/Buttons.h"
#include "ui/Resources.h"

namespace telvo::ui {

TProgsform::TProgsform(config::ApplicationTable& table, const widgets::Form* owner)
    : widgets::Form(widgets::FormFrame::ToolWindow, "Run application", 225, 264, owner), table_(table) {
    keylist.Create(*this, 3, 3, 218, 209, 2, remote::ButtonCount, 62, 18);
    keylist.SetFixedCols(1);
    keylist.SetFixedColor(GetSysColor(COLOR_WINDOW));
    keylist.SetEditing(true);
    keylist.OnSelectCell = [this](int col, int row, bool& canSelect) { keylistSelectCell(col, row, canSelect); };
    keylist.OnSetEditText = [this](int col, int row, const std::string& text) { keylistSetEditText(col, row, text); };
    keylist.OnDblClick = [this] { BitBtn2Click(); };

    CheckBox1.Create(*this, 3, 216, 198, 17, "Enable, if profile application is running");
    CheckBox1.OnClick = [this] { CheckBox1Click(); };

    BitBtn2.Create(*this, 3, 236, 139, 25, "&Browse");
    BitBtn2.SetGlyph(IDB_FLOPPY);
    BitBtn2.SetMargin(4);
    BitBtn2.OnClick = [this] { BitBtn2Click(); };

    BitBtn1.Create(*this, 142, 236, 80, 25, "&OK", widgets::BitBtnKind::Ok);
    BitBtn1.SetGlyph(IDB_CHECK);

    OpenDialog1.Filters = {{"Executables (exe,pif,com)", "*.exe;*.pif;*.com"}, {"All files (*.*)", "*.*"}};
    OpenDialog1.FilterIndex = 1;

    SetTabOrder({&keylist, &BitBtn1, &BitBtn2, &CheckBox1});
    SetActiveControl(&keylist);
    // Comes last because it writes to the grid, the check box and the Browse button created above.
    FormCreate();
}

void TProgsform::FormCreate() {
    for (int row = 0; row < remote::ButtonCount; ++row) keylist.SetCell(0, row, remote::ButtonName(static_cast<remote::ButtonIndex>(row)));
    keylist.SetColWidth(1, 130);
    SelectedAppRow = 0;
    // Column 0 must be filled by now: the caption takes the button's name from the grid.
    ShowBrowseCaption();
    ShowTable();
}

void TProgsform::ShowTable() {
    for (int row = 0; row < remote::ButtonCount; ++row) {
        keylist.SetCell(1, row, table_.ProgramPath(static_cast<remote::ButtonIndex>(row)));
    }
    CheckBox1.SetChecked(table_.LaunchWhileProfile());
}

void TProgsform::ShowBrowseCaption() {
    BitBtn2.SetCaption("Browse (" + keylist.Cell(0, SelectedAppRow) + ")");
}

void TProgsform::keylistSelectCell(int, int row, bool& canSelect) {
    // Eight bits hold rows 0 to 255; row 256 would be stored as 0.
    SelectedAppRow = static_cast<std::uint8_t>(row);
    ShowBrowseCaption();
    canSelect = true;
}

void TProgsform::keylistSetEditText(int col, int row, const std::string& text) {
    // Column 0 holds the button names, so its text never reaches the table.
    if (col == 1) table_.SetProgramPath(static_cast<remote::ButtonIndex>(row), text);
}

void TProgsform::CheckBox1Click() { table_.SetLaunchWhileProfile(CheckBox1.Checked()); }

void TProgsform::BitBtn2Click() {
    if (!OpenDialog1.Execute(Handle())) return;
    // Cell and table are both set here, so that what is shown matches what is stored.
    keylist.SetCell(1, SelectedAppRow, OpenDialog1.FileName);
    table_.SetProgramPath(SelectedAppRow, OpenDialog1.FileName);
}

}  // namespace telvo::ui
