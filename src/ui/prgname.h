// The program name dialog: asks for the name of a profile, the text that
// must occur in the caption of the windows the profile serves. The caller
// fills Edit1, shows the dialog modally and, on ModalResultOk, takes the text
// of Edit1 as it is.
#pragma once

#include "ui/widgets/BitBtn.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"

namespace telvo::ui {

class TForm2 : public widgets::Form {
public:
    explicit TForm2(const widgets::Form* owner = nullptr);

    widgets::Label Label1;
    widgets::Edit Edit1;
    widgets::BitBtn BitBtn1;  // OK
    widgets::BitBtn BitBtn2;  // Cancel
};

}  // namespace telvo::ui
