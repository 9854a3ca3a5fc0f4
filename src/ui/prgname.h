// The program name dialog: asks for the name of a profile, the text that
// must occur in the caption of the windows the profile serves. The caller
// fills Edit1, shows the dialog modally and, on ModalResultOk, takes the text
// of Edit1 as it is.
#pragma once

#include "ui/widgets/BitBtn.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"

class TForm2 : public Form {
public:
    explicit TForm2(const Form* owner = nullptr);

    Label Label1;
    Edit Edit1;
    BitBtn BitBtn1;  // OK
    BitBtn BitBtn2;  // Cancel
};
