#include "ui/prgname.h"

TForm2::TForm2() : Form(FormFrame::Dialog, "Program name", 268, 79) {
    Label1.Create(*this, 8, 8, "Enter program name as apears in window's caption:");
    Edit1.Create(*this, 8, 24, 257, 21);
    BitBtn1.Create(*this, 112, 50, 75, 25, "OK", BitBtnKind::Ok);
    BitBtn2.Create(*this, 192, 50, 75, 25, "Cancel", BitBtnKind::Cancel);
    SetTabOrder({&Edit1, &BitBtn1, &BitBtn2});
    SetActiveControl(&Edit1);
    // Centred at its first showing; afterwards where the user left it.
    Position = FormPosition::ScreenCenter;
}
