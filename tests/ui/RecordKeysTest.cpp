// The "Record keys" dialog with the Win32 keyboard layout, driven by real X
// key events (xdotool on the tests' display): what each key adds to the
// recording, keys that the dialog, its frame or the system would act on
// (Enter, Escape, Alt+F4, F10, Alt+Tab, the Windows key) recorded or noted
// and none of them acting, the buttons for the mouse, and a German keymap.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDriver.h"
#include "support/Waits.h"
#include "ui/RecordKeys.h"
#include "win32/Win32Keyboard.h"

namespace {

// One step of the user: xdotool's arguments, then the recording and the
// line under it.
struct Step {
    const char* keys;
    const char* notation;
    bool noted = false;  // the line says a key was not recorded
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
    for (const Step& step : steps) {
        User::XServerKeys(step.keys);
        user.WaitUntil(
            [&] {
                return Shown(user, form) == step.notation &&
                       NoteLine(user, form).find("not recorded") != std::string::npos == step.noted;
            },
            std::string("\"") + step.keys + "\" to give " + step.notation);
        EXPECT_TRUE(IsWindowVisible(form.Handle())) << step.keys;
        EXPECT_EQ(user.Ui().Get<int>([&] { return form.ModalResult(); }), ModalResultNone) << step.keys;
    }
}

// A window in front that owns the dialog, as the main window does. Under
// Wine, X key events for a dialog shown right after the process's only
// window hid were lost (docs/PLATFORM-NOTES.md).
struct Owner : Form {
    Owner() : Form(FormFrame::Sizeable, "Owner", 200, 100) { Show(); }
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
                      {"key ctrl+s", "Hello_CTRLDN_s_CTRLUP_"},
                      // Neither closes the dialog nor presses a button.
                      {"key alt+F4", "Hello_CTRLDN_s_CTRLUP__ALTDN__F4__ALTUP_"},
                      {"key Return Escape", "Hello_CTRLDN_s_CTRLUP__ALTDN__F4__ALTUP__ENTER__ESC_"},
                      // The window menu neither.
                      {"key F10", "Hello_CTRLDN_s_CTRLUP__ALTDN__F4__ALTUP__ENTER__ESC__F10_"},
                      // Kept from the system by the hook, and handed on in
                      // their place.
                      {"keydown alt key Tab key Tab keyup alt",
                       "Hello_CTRLDN_s_CTRLUP__ALTDN__F4__ALTUP__ENTER__ESC__F10__ALTDN__TAB__TAB__ALTUP_"},
                      {"key super", "Hello_CTRLDN_s_CTRLUP__ALTDN__F4__ALTUP__ENTER__ESC__F10__ALTDN__TAB__TAB__ALTUP_",
                       true},
                      {"key shift+space", "Hello_CTRLDN_s_CTRLUP__ALTDN__F4__ALTUP__ENTER__ESC__F10__ALTDN__TAB__TAB__ALTUP_"
                                          "_SHDN_ _SHUP_"},
                  });
        Screenshot("TRecordForm-recorded");

        // Clear, a click: the keys go on to the recording.
        user.ClickOn(form.BitBtn2.Handle());
        user.WaitUntil([&] { return Shown(user, form).empty() && NoteLine(user, form).empty(); }, "an empty recording");
        PlaySteps(user, form, {{"type a", "a"}});
        afterClear = Shown(user, form);
        user.ClickOn(form.BitBtn1.Handle());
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
                user.ClickOn(form.BitBtn3.Handle());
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
                      {"keyup ISO_Level3_Shift key dead_circumflex e", "@\xEA"},
                      {"type Zy", "@\xEAZy"},
                  });
        user.ClickOn(form.BitBtn1.Handle());
    });
    EXPECT_EQ(form.Notation(), "@\xEAZy");
}
