/*
 * Shows three dialogs one after the other, filled with sample content, and keeps a screenshot of
 * each; the pictures are not compared with anything.
 */
#include <gtest/gtest.h>

#include "UserDriver.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/prgname.h"

TEST(Look, Screenshots) {
    TForm2 form2;
    form2.Edit1.SetText("Notepad");
    RunModal(form2, [&](User& user) {
        Screenshot("TForm2");
        user.Press(VK_ESCAPE);
    });
    TAboutform about;
    about.SetPosition(100, 100);
    RunModal(about, [&](User& user) {
        Screenshot("TAboutform");
        user.Press(VK_RETURN);
    });
    ApplicationTable table;
    table.SetProgramPath(0, "C:\\Program Files\\Player\\player.exe");
    table.SetProgramPath(3, "notepad.exe");
    TProgsform progs(table, nullptr);
    // Puts the paths set above into the grid before the picture is taken.
    progs.ShowTable();
    progs.SetPosition(400, 100);
    RunModal(progs, [&](User& user) {
        Screenshot("TProgsform");
        user.Press(VK_RETURN);
    });
}
