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

class TProgsform : public Form {
public:
    // Presents table, which the caller has filled and which outlives the
    // dialog.
    explicit TProgsform(ApplicationTable& table, const Form* owner = nullptr);

    ApplicationTable& Table() { return table_; }
    // Shows the table's current contents in the grid and the check box.
    void ShowTable();

    StringGrid keylist;
    CheckBox CheckBox1;
    BitBtn BitBtn2;  // Browse
    BitBtn BitBtn1;  // OK
    OpenDialog OpenDialog1;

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

    ApplicationTable& table_;
};
