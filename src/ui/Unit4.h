// The About box: the program's title and version and a few lines on what it
// does and where it keeps its settings.
#pragma once

#include "ui/widgets/BitBtn.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"

#include "ProgramVersion.h"

// As CMake's project version gives it, e.g. "1.32".
inline constexpr const char* ProgramVersion = PROGRAM_VERSION_TEXT;

class TAboutform : public Form {
public:
    TAboutform();

    Label Label1;  // title and version
    Label Label2;
    Label Label3;
    Label Label4;
    Label Label5;
    Label Label6;
    Label Label7;
    BitBtn BitBtn1;  // OK
};
