// The form base: modal showing keeps the rest of the program disabled and
// its timers running, the end of the program closes a modal form with
// Cancel, and an error in a handler ends in the error box, after which the
// program goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "UserDriver.h"
#include "support/Waits.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/MessageLoop.h"
#include "ui/widgets/Timer.h"

using namespace telvo::widgets;

namespace {

class TestDialog : public Form {
public:
    TestDialog() : Form(FormFrame::Dialog, "Test dialog", 200, 80) {
        Field.Create(*this, 8, 8, 184, 21);
        Failing.Create(*this, 8, 40, 90, 25, "Fail");
        Ok.Create(*this, 102, 40, 90, 25, "OK", BitBtnKind::Ok);
        Failing.OnClick = [] { throw std::runtime_error("Cannot write remote.ini"); };
        SetPosition(300, 300);
    }
    Edit Field;
    BitBtn Failing;
    BitBtn Ok;
};

}  // namespace

TEST(ErrorBoxText, AddsAFullStopAfterCharactersThatSortAfterIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Cannot write remote.ini", "Cannot write remote.ini."},
        {"Access denied.", "Access denied."},
        {"Error 5", "Error 5."},
        {"Really?", "Really?."},  // "?" sorts after "."
        {"Stop!", "Stop!"},
        {"(code 5)", "(code 5)"},
        {"trailing blank ", "trailing blank "},
        {"ends in a comma,", "ends in a comma,"},
        {"path:", "path:."},
        {"Gr\xfc\xdf", "Gr\xfc\xdf."},  // bytes above 127 count as unsigned
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(Form, ModalDisablesTheOtherWindowsAndTimersKeepRunning) {
    Form other(FormFrame::Sizeable, "Other window", 200, 100);
    other.SetPosition(20, 20);
    other.Show();
    int ticks = 0;
    Timer timer;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(20);
    timer.SetEnabled(true);

    TestDialog dialog;
    const int result = RunModal(dialog, [&](User& user) {
        EXPECT_FALSE(IsWindowEnabled(other.Handle()));
        EXPECT_TRUE(IsWindowEnabled(dialog.Handle()));
        user.WaitUntil([&] { return user.Ui().Get<int>([&] { return ticks; }) >= 5; }, "timer ticks");
        // A click on the disabled window does nothing; the dialog stays.
        user.ClickOn(other.Handle());
        EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
        user.Press(VK_RETURN);
    });
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_TRUE(IsWindowEnabled(other.Handle()));
    EXPECT_GE(ticks, 5);
}

TEST(Form, EndOfProgramWhileModalGivesCancel) {
    MessageLoop loop;
    TestDialog dialog;
    const int result = RunModal(dialog, [&](User& user) {
        user.Type("half typed");
        user.Ui().Call([&] { loop.Quit(3); });
    });
    EXPECT_EQ(result, ModalResultCancel);
    EXPECT_TRUE(loop.QuitAsked());
    // The quit message is back for the loop that runs the program, which
    // ends with the exit code.
    MSG quit;
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(loop.Run(), 3);
    EXPECT_EQ(TakeQuitMessage(), std::nullopt);
}

TEST(Form, ErrorInAHandlerEndsInTheErrorBoxAndTheProgramGoesOn) {
    Application::SetTitle("Telvo Remote");
    TestDialog dialog;
    ErrorBox byClick;
    ErrorBox byKey;
    const int result = RunModal(dialog, [&](User& user) {
        user.ClickOn(dialog.Failing.Handle());
        byClick = ReadAndCloseErrorBox(user);
        // The same handler from the keyboard: Enter on the focused button.
        user.Press(VK_RETURN);
        byKey = ReadAndCloseErrorBox(user);
        EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
        user.ClickOn(dialog.Field.Handle());
        user.Type("still working");
        user.Press(VK_RETURN);
    });
    for (const ErrorBox& box : {byClick, byKey}) {
        EXPECT_EQ(box.caption, "Telvo Remote");
        EXPECT_EQ(box.text, "Cannot write remote.ini.");
        EXPECT_TRUE(box.errorIcon);
    }
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_EQ(dialog.Field.Text(), "still working");
}

TEST(Form, ShowingAVisibleFormModallyIsAnError) {
    TestDialog dialog;
    dialog.Show();
    EXPECT_THROW(dialog.ShowModal(), std::logic_error);
    dialog.Hide();
}
