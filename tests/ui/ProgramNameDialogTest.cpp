// The program name dialog and the About box as a user works them: Enter,
// Escape, the buttons, the Close button, and where the name dialog appears.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "UserDriver.h"
#include "ui/Unit4.h"
#include "ui/prgname.h"

using namespace telvo::widgets;
using namespace telvo::ui;

// RunModal hands the steps a User and returns the modal result once the dialog is closed. The form
// object outlives that call, so the text can still be read from Edit1 afterwards.
TEST(ProgramNameDialog, AddTypesANameAndEnterGivesOk) {
    TForm2 form;
    form.Edit1.SetText("");
    const int result = RunModal(form, [&](User& user) {
        EXPECT_EQ(user.Focus(), form.Edit1.Handle());
        // Blanks around the name are kept as typed.
        user.Type(" Media Player ");
        user.Press(VK_RETURN);
    });
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_EQ(form.Edit1.Text(), " Media Player ");
}

TEST(ProgramNameDialog, EveryWayOutButOkGivesCancel) {
    TForm2 form;
    struct Case {
        const char* name;
        void (*leave)(const User&, TForm2&);
        int result;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case;
    // the user and the form therefore come in as arguments. All the cases run on one form, one
    // after another.
    const Case cases[] = {
        {"Escape", [](const User& user, TForm2&) { user.Press(VK_ESCAPE); }, ModalResultCancel},
        {"Cancel button", [](const User& user, TForm2& f) { user.ClickOn(f.BitBtn2.Handle()); }, ModalResultCancel},
        {"Close button", [](const User& user, TForm2& f) { ClickCloseButton(user, f.Handle()); }, ModalResultCancel},
        {"Enter on Cancel",
         [](const User& user, TForm2&) {
             // Tab counts start from Edit1, where the loop clicks before each case: the first Tab
             // reaches BitBtn1, the second BitBtn2. Enter then presses the focused button, so here
             // it gives Cancel although Enter in the name field gives OK.
             user.Press(VK_TAB);
             user.Press(VK_TAB);
             user.Press(VK_RETURN);
         },
         ModalResultCancel},
        {"Enter on OK",
         [](const User& user, TForm2&) {
             user.Press(VK_TAB);
             user.Press(VK_RETURN);
         },
         ModalResultOk},
        {"OK button", [](const User& user, TForm2& f) { user.ClickOn(f.BitBtn1.Handle()); }, ModalResultOk},
    };
    for (const Case& c : cases) {
        // Set again for each case, so text left by one case cannot affect the next.
        form.Edit1.SetText("Old name");
        const int result = RunModal(form, [&](User& user) {
            // The focus goes back to the name field each time.
            user.ClickOn(form.Edit1.Handle());
            c.leave(user, form);
        });
        EXPECT_EQ(result, c.result) << c.name;
        // Checked after Cancel and OK alike: none of these ways out may alter the text.
        EXPECT_EQ(form.Edit1.Text(), "Old name") << c.name;
    }
}

TEST(ProgramNameDialog, RenameShowsTheNameSelectedSoTypingReplacesIt) {
    TForm2 form;
    form.Edit1.SetText("Old name");
    const int result = RunModal(form, [&](User& user) {
        // No click comes before the typing, since a click in the field would drop the selection
        // and "New" would be inserted into "Old name" instead of replacing it.
        user.Type("New");
        user.Press(VK_RETURN);
    });
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_EQ(form.Edit1.Text(), "New");
}

TEST(ProgramNameDialog, EmptyNameIsReturnedWithOk) {
    TForm2 form;
    form.Edit1.SetText("");
    const int result = RunModal(form, [&](User& user) { user.ClickOn(form.BitBtn1.Handle()); });
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_EQ(form.Edit1.Text(), "");
}

TEST(ProgramNameDialog, CentredAtFirstShowingThenWhereTheUserLeftIt) {
    TForm2 form;
    // A form larger than the screen would give a negative offset, which is held at 0. A form 300
    // wide on a screen 1024 wide starts at (1024 - 300) / 2 = 362.
    const int centredLeft = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - form.Width()) / 2);
    const int centredTop = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - form.Height()) / 2);
    // Declared outside the steps because the second showing is compared with the position read
    // during the first.
    RECT moved{};
    RunModal(form, [&](User& user) {
        RECT frame{};
        GetWindowRect(form.Handle(), &frame);
        EXPECT_EQ(frame.left, centredLeft);
        EXPECT_EQ(frame.top, centredTop);
        // Dragged by its caption.
        const int x = frame.left + 60;
        const int y = frame.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 3;
        user.Drag(x, y, x - 150, y - 100);
        // Each poll overwrites moved, so it keeps the rectangle from the poll that first saw a new
        // left edge.
        user.WaitUntil([&] { return GetWindowRect(form.Handle(), &moved) && moved.left != frame.left; },
                       "the dialog to move");
        user.Press(VK_ESCAPE);
    });
    EXPECT_NE(moved.left, centredLeft);
    EXPECT_NE(moved.top, centredTop);
    // The same form object is shown again; a new TForm2 would have no earlier position to return
    // to.
    RunModal(form, [&](User& user) {
        RECT frame{};
        GetWindowRect(form.Handle(), &frame);
        EXPECT_EQ(frame.left, moved.left);
        EXPECT_EQ(frame.top, moved.top);
        user.Press(VK_ESCAPE);
    });
}

TEST(AboutBox, ClosesWithOkEnterOrCloseButtonButNotEscape) {
    TAboutform form;
    form.SetPosition(300, 200);
    EXPECT_EQ(RunModal(form, [&](User& user) { user.ClickOn(form.BitBtn1.Handle()); }), ModalResultOk);
    EXPECT_EQ(RunModal(form, [&](User& user) { user.Press(VK_RETURN); }), ModalResultOk);
    EXPECT_EQ(RunModal(form,
                       [&](User& user) {
                           // Escape must leave the box open, so the Close button is what ends this
                           // run and gives Cancel.
                           user.Press(VK_ESCAPE);
                           EXPECT_TRUE(IsWindowVisible(form.Handle()));
                           ClickCloseButton(user, form.Handle());
                       }),
              ModalResultCancel);
}
