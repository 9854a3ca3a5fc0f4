/*
 * Lays out a fixed box of labels above a single OK button, with the version text put into both the
 * title and a line of its own.
 */
#include "ui/Unit4.h"

#include <string>

#include "ui/Resources.h"

namespace telvo::ui {

namespace {
constexpr int DesignClientWidth = 218;
}

TAboutform::TAboutform(const widgets::Form* owner)
    : widgets::Form(widgets::FormFrame::ToolWindow, "About", DesignClientWidth, 164, owner) {
    Label1.Create(*this, 40, 8, std::string("Telvo Remote ") + ProgramVersion);
    Label1.SetFont("MS Sans Serif", 16, true);
    Label1.SetTextColor(RGB(0xFF, 0, 0));
    Label2.Create(*this, 24, 32, "Remote control for AVerMedia cards");

    // Our own lines, each centred.
    struct Line {
        widgets::Label& label;
        int top;
        const char* text;
    };
    // A named string, because the table below keeps only its c_str() pointer, which must stay
    // valid until the loop has created the labels.
    const std::string version = std::string("Version ") + ProgramVersion;
    const Line lines[] = {
        {Label3, 52, "Types keys into the active program,"},
        {Label4, 65, "or starts a program, at each button."},
        {Label5, 86, version.c_str()},
        {Label6, 99, "Settings are kept in remote.ini"},
        {Label7, 112, "in the program's folder."},
    };
    for (const Line& line : lines) {
        line.label.Create(*this, 0, line.top, line.text);
        // The left edge of 0 given to Create is provisional; this centres the label across the 218
        // units of the client width.
        line.label.CentreBetween(0, DesignClientWidth);
    }

    BitBtn1.Create(*this, 72, 136, 75, 25, "OK", widgets::BitBtnKind::Ok);
    BitBtn1.SetGlyph(IDB_CHECK);
    SetTabOrder({&BitBtn1});
    SetActiveControl(&BitBtn1);
}

}  // namespace telvo::ui
