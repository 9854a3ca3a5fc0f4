// The Run application dialog: presents the application table, one program
// path per remote button in column 1 of its grid and the launch-while-profile
// flag in its check box. Every edit goes into the table at once; closing the
// dialog, with OK or with its Close button, undoes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "config/ApplicationTable.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/OpenDialog.h"
#include "ui/widgets/StringGrid.h"

namespace telvo::ui {

class TProgsform : public widgets::Form {
public:
    // Presents table, which the caller has filled and which outlives the
    // dialog.
    explicit TProgsform(config::ApplicationTable& table, const widgets::Form* owner = nullptr);

    config::ApplicationTable& Table() { return table_; }
    // Shows the table's current contents in the grid and the check box.
    void ShowTable();

    widgets::StringGrid keylist;
    widgets::CheckBox CheckBox1;
    widgets::BitBtn BitBtn2;  // Browse
    widgets::BitBtn BitBtn1;  // OK
    widgets::OpenDialog OpenDialog1;

    // The row whose program the Browse button sets: the row of the most
    // recently selected cell.
    std::uint8_t SelectedAppRow = 0;

    void keylistSelectCell(int col, int row, bool& canSelect);
    void keylistSetEditText(int col, int row, const std::string& text);
    void CheckBox1Click();
    void BitBtn2Click();

private:
    void FormCreate();
    void ShowBrowseCaption();

    config::ApplicationTable& table_;
};

}  // namespace telvo::ui
