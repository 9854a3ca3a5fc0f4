// The "Record keys" dialog with the Win32 keyboard layout, driven by real X
// key events (xdotool on the tests' display): what each key adds to the
// recording, keys that the dialog, its frame or the system would act on
// (Enter, Escape, Tab, Alt+F4, F10, Alt+Tab, Ctrl+Esc, Alt+Esc, the Windows
// key and keys pressed with it, volume and media keys) recorded and none of
// them acting, no hold left behind when a release goes elsewhere, the buttons
// for the mouse, and a German keymap.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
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

// A window of another thread, behind the dialog, that counts the
// WM_APPCOMMAND and the key releases that reach it.
class WindowElsewhere {
public:
    WindowElsewhere() {
        thread_ = std::thread([this] { Run(); });
        if (!WaitFor([this] { return window_.load() != nullptr; })) throw ScriptFailure("no window elsewhere");
    }
    ~WindowElsewhere() {
        PostMessageA(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND Handle() const { return window_; }
    static inline std::atomic<int> AppCommands{0};
    static inline std::atomic<int> KeyUps{0};

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APPCOMMAND) ++AppCommands;
        if (message == WM_KEYUP || message == WM_SYSKEYUP) ++KeyUps;
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    void Run() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TestWindowElsewhere";
        RegisterClassA(&windowClass);
        HWND window = CreateWindowExA(0, "TestWindowElsewhere", "Elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700,
                                      500, 220, 140, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        window_ = window;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
};

// Counts the WM_APPCOMMAND sent to any window of this thread (the dialog's).
struct AppCommandsHere {
    AppCommandsHere() { hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Procedure, nullptr, GetCurrentThreadId()); }
    ~AppCommandsHere() { UnhookWindowsHookEx(hook_); }
    static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_APPCOMMAND) ++Count;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline std::atomic<int> Count{0};
    HHOOK hook_ = nullptr;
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
                      {"key shift+space", "_SHDN_ _SHUP_"},
                      // The Windows key as a modifier, and alone.
                      {"key super+e", "_WINDN_e_WINUP_"},
                      {"keydown ctrl keydown super key d keyup super keyup ctrl", "_CTRLDN__WINDN_d_WINUP__CTRLUP_"},
                      {"key super", "_WINDN__WINUP_"},
                      {"key Caps_Lock Caps_Lock", "", true},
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

TEST(RecordKeys, VolumeMediaAndOtherNewKeysAreTheirTokensAndNoWindowGetsWmAppCommand) {
    Win32Keyboard layout;
    WindowElsewhere elsewhere;
    Owner owner;
    AppCommandsHere here;
    WindowElsewhere::AppCommands = 0;
    AppCommandsHere::Count = 0;
    TRecordForm form(layout, "Volume", &owner);
    RunModal(form, [&](User& user) {
        PlaySteps(user, form,
                  {
                      // The first key sent to a window just shown can lose its press.
                      {"type a", "a"},
                      {"key XF86AudioRaiseVolume", "_VOLUP_"},
                      {"key XF86AudioLowerVolume XF86AudioMute", "_VOLDN__MUTE_"},
                      {"key XF86AudioPlay XF86AudioStop", "_PLAY__STOP_"},
                      {"key XF86AudioNext XF86AudioPrev", "_NEXTTRACK__PREVTRACK_"},
                      {"key XF86Back XF86Forward XF86Refresh", "_WEBBACK__WEBFWD__WEBREFRESH_"},
                      {"key F13 F24 Menu", "_F13__F24__APPS_"},
                      {"key ctrl+XF86AudioPlay", "_CTRLDN__PLAY__CTRLUP_"},
                      {"key super+XF86AudioRaiseVolume", "_WINDN__VOLUP__WINUP_"},
                  });
        user.ClickOn(form.OkButton.Handle());
    });
    EXPECT_EQ(form.Notation(),
              "a_VOLUP__VOLDN__MUTE__PLAY__STOP__NEXTTRACK__PREVTRACK__WEBBACK__WEBFWD__WEBREFRESH__F13__F24__APPS_"
              "_CTRLDN__PLAY__CTRLUP__WINDN__VOLUP__WINUP_");
    EXPECT_EQ(AppCommandsHere::Count, 0);
    EXPECT_EQ(WindowElsewhere::AppCommands, 0);
}

// A release that the field never gets would leave its modifier held, and
// the keys after it pressed with it.
TEST(RecordKeys, NoHoldIsLeftWhenAReleaseGoesElsewhere) {
    Win32Keyboard layout;
    WindowElsewhere elsewhere;
    Owner owner;
    TRecordForm form(layout, "Desk", &owner);
    RunModal(form, [&](User& user) {
        // Ctrl let go on the X server however the script ends, for the
        // tests after this one.
        struct LetGo {
            ~LetGo() { User::XServerKeys("keyup ctrl"); }
        } letGo;
        PlaySteps(user, form, {{"type a", "a"}, {"keydown ctrl key s", "_CTRLDN_s"}});
        // Another window comes to the front while Ctrl is held, and gets
        // its release: the hold ends there.
        user.ClickOn(elsewhere.Handle());
        user.WaitUntil([&] { return GetForegroundWindow() == elsewhere.Handle(); }, "the other window in front");
        user.WaitUntil([&] { return Shown(user, form) == "a_CTRLDN_s_CTRLUP_"; }, "the hold ended with the focus");
        const int keyUps = WindowElsewhere::KeyUps;
        User::XServerKeys("keyup ctrl");
        user.WaitUntil([&] { return WindowElsewhere::KeyUps > keyUps; }, "Ctrl let go in the other window");
        // Back to the recording: the keys are plain again.
        user.ClickOn(form.Keys.Handle());
        PlaySteps(user, form, {{"type x", "x"}});

        // A release that the field's thread took and never handed on, as
        // one that the system took: found at the next key.
        PlaySteps(user, form, {{"keydown ctrl key s", "_CTRLDN_s"}});
        User::XServerKeys("keyup ctrl");
        const bool swallowed = user.Ui().Get<bool>([&] {
            // Only key releases are taken from the queue here; the hook
            // still runs inside PeekMessage.
            const DWORD start = GetTickCount();
            MSG message;
            while (GetTickCount() - start < 3000) {
                if (PeekMessageA(&message, form.Keys.Handle(), WM_KEYUP, WM_KEYUP, PM_REMOVE) &&
                    message.wParam == VK_CONTROL)
                    return true;
                Sleep(5);
            }
            return false;
        });
        EXPECT_TRUE(swallowed);
        EXPECT_EQ(Shown(user, form), "a_CTRLDN_s_CTRLUP_x_CTRLDN_s");
        PlaySteps(user, form, {{"type y", "_CTRLUP_y"}});
        user.ClickOn(form.OkButton.Handle());
    });
    EXPECT_EQ(form.Notation(), "a_CTRLDN_s_CTRLUP_x_CTRLDN_s_CTRLUP_y");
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
