// The "Record keys" dialog with the Win32 keyboard layout, driven by real X
// key events (xdotool on the tests' display): what each key adds to the
// recording, keys that the dialog, its frame or the system would act on
// (Enter, Escape, Tab, Alt+F4, F10, Alt+Tab, Ctrl+Esc, Alt+Esc, the Windows
// key, Print Screen) recorded or noted and none of them acting, keys pressed
// with the Windows key left out, the buttons
// for the mouse, and a German keymap.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDriver.h"
#include "support/Waits.h"
#include "ui/RecordKeys.h"
#include "win32/Win32Keyboard.h"

using namespace telvo::keys;
using namespace telvo::win32;
using namespace telvo::widgets;
using namespace telvo::ui;

namespace {

// One step of the user: xdotool's arguments, what they add to the
// recording, and whether the line under it says a key was not recorded.
struct Step {
    const char* keys;
    const char* added;
    bool noted = false;
};

std::string Shown(const User& user, const TRecordForm& form) {
    return user.Ui().Get<std::string>([&] { return form.Keys.Shown(); });
}

std::string NoteLine(const User& user, const TRecordForm& form) {
    return user.Ui().Get<std::string>([&] { return form.Label2.Text(); });
}

// Plays the steps on the X server's keyboard, each once the one before has
// arrived.
void PlaySteps(const User& user, const TRecordForm& form, const std::vector<Step>& steps) {
    if (!WaitForForeground(form.Handle()) || user.Focus() != form.Keys.Handle())
        throw ScriptFailure("the recording is not in front with the focus");
    std::string notation = Shown(user, form);
    for (const Step& step : steps) {
        notation += step.added;
        User::XServerKeys(step.keys);
        user.WaitUntil(
            [&] {
                return Shown(user, form) == notation &&
                       (NoteLine(user, form).find("not recorded") != std::string::npos) == step.noted;
            },
            std::string("\"") + step.keys + "\" to give " + notation);
        EXPECT_TRUE(IsWindowVisible(form.Handle())) << step.keys;
        EXPECT_EQ(user.Ui().Get<int>([&] { return form.ModalResult(); }), ModalResultNone) << step.keys;
    }
}

// A window in front that owns the dialog, as the main window does, settled
// there before the dialog shows: under Wine, X key events for a dialog shown
// while its owner was still coming to the front were lost
// (docs/PLATFORM-NOTES.md).
struct Owner : Form {
    Owner() : Form(FormFrame::Sizeable, "Owner", 200, 100) {
        SetPosition(400, 300);
        Show();
        SetForegroundWindow(Handle());
        PumpUntil([this] { return GetForegroundWindow() == Handle() && !InputOrPostedMessagesWaiting(); });
    }
};

}  // namespace

TEST(RecordKeys, KeysFromTheXServerBecomeTheNotationAndNoneActsOnTheDialog) {
    Win32Keyboard layout;
    Owner owner;
    TRecordForm form(layout, "Power", &owner);
    EXPECT_EQ(form.Caption(), "Record keys");
    std::string afterClear;
    const int result = RunModal(form, [&](User& user) {
        PlaySteps(user, form,
                  {
                      {"type Hello", "Hello"},
                      {"key ctrl+s", "_CTRLDN_s_CTRLUP_"},
                      // Neither closes the dialog nor presses a button.
                      {"key alt+F4", "_ALTDN__F4__ALTUP_"},
                      {"key Return Escape", "_ENTER__ESC_"},
                      // The dialog's other keys, and Alt with the first
                      // letters of its buttons.
                      {"key Tab shift+Tab Left", "_TAB__SHDN__TAB__SHUP__LEFT_"},
                      {"key alt+o alt+c", "_ALTDN_o_ALTUP__ALTDN_c_ALTUP_"},
                      // The window menu neither.
                      {"key F10", "_F10_"},
                      // Kept from the system by the hook, and handed on in
                      // their place.
                      {"keydown alt key Tab key Tab keyup alt", "_ALTDN__TAB__TAB__ALTUP_"},
                      {"key ctrl+Escape alt+Escape", "_CTRLDN__ESC__CTRLUP__ALTDN__ESC__ALTUP_"},
                      {"key super", "", true},
                      {"key shift+space", "_SHDN_ _SHUP_"},
                      // Keys pressed with the Windows key are left out, each
                      // followed by a key that shows it has arrived.
                      {"key super+e", "", true},
                      {"type x", "x"},
                      {"key ctrl+super+d", "", true},
                      {"type y", "y"},
                      {"key Print", "", true},
                  });
        Screenshot("TRecordForm-recorded");

        // Clear, a click: the keys go on to the recording.
        user.ClickOn(form.ClearButton.Handle());
        user.WaitUntil([&] { return Shown(user, form).empty() && NoteLine(user, form).empty(); }, "an empty recording");
        PlaySteps(user, form, {{"type a", "a"}});
        afterClear = Shown(user, form);
        user.ClickOn(form.OkButton.Handle());
    });
    EXPECT_EQ(result, ModalResultOk);
    EXPECT_EQ(afterClear, "a");
    EXPECT_EQ(form.Notation(), "a");
}

TEST(RecordKeys, CancelAndTheCloseButtonEndWithCancel) {
    Win32Keyboard layout;
    Owner owner;
    for (const bool closeButton : {false, true}) {
        TRecordForm form(layout, "Mute", &owner);
        const int result = RunModal(form, [&](User& user) {
            PlaySteps(user, form, {{"type x", "x"}});
            if (closeButton) {
                ClickCloseButton(user, form.Handle());
            } else {
                user.ClickOn(form.CancelButton.Handle());
            }
        });
        EXPECT_EQ(result, ModalResultCancel) << closeButton;
    }
}

// Run under a German X keymap (tests/CMakeLists.txt): AltGr and a dead key
// as the layout composes them.
TEST(RecordKeysGermanKeymap, CharactersAsTheLayoutTypesThem) {
    Win32Keyboard layout;
    Owner owner;
    TRecordForm form(layout, "Red", &owner);
    RunModal(form, [&](User& user) {
        PlaySteps(user, form,
                  {
                      // Held until the character is in: Wine translates a key
                      // with the AltGr state of the X server's last event.
                      {"keydown ISO_Level3_Shift key q", "@"},
                      {"keyup ISO_Level3_Shift key dead_circumflex e", "\xEA"},
                      {"type Zy", "Zy"},
                  });
        user.ClickOn(form.OkButton.Handle());
    });
    EXPECT_EQ(form.Notation(), "@\xEAZy");
}
