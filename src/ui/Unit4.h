// The About box: the program's title and version and a few lines on what it
// does and where it keeps its settings.
#pragma once

#include "ui/widgets/BitBtn.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"

#include "ProgramVersion.h"

namespace telvo::ui {

// As CMake's project version gives it, e.g. "1.32".
inline constexpr const char* ProgramVersion = PROGRAM_VERSION_TEXT;

class TAboutform : public widgets::Form {
public:
    explicit TAboutform(const widgets::Form* owner = nullptr);

    widgets::Label Label1;  // title and version
    widgets::Label Label2;
    widgets::Label Label3;
    widgets::Label Label4;
    widgets::Label Label5;
    widgets::Label Label6;
    widgets::Label Label7;
    widgets::BitBtn BitBtn1;  // OK
};

}  // namespace telvo::ui
