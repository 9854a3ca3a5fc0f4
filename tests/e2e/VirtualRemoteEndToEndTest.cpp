// The virtual remote of the receiver test double with the real remote.exe:
// a click on one of its buttons types the sequence of the profile of the
// program in front, and the program in front stays in front.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "avertv32/VirtualRemoteLayout.h"
#include "support/Tray.h"
#include "support/Waits.h"

using namespace telvo::remote;

namespace {

constexpr int VolumeUp = 27;

// Wine's own Notepad, started in the test's folder.
class Notepad {
public:
    Notepad() {
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, MAX_PATH);
        const std::string program = std::string(windows) + "\\notepad.exe";
        process_ = StartDetached(program, "notepad.exe", TestFolder());
        WaitFor([&] { return (window_ = FindWindowA(nullptr, "Untitled - Notepad")) != nullptr; }, 15000);
    }
    ~Notepad() {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 5000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }
    HWND Window() const { return window_; }
    std::string Text() const { return EditTextOf(FindWindowExA(window_, nullptr, "Edit", nullptr)); }

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

std::string NotepadSettings(const std::string& volumeUpKeys) {
    std::string text = "[Common]\r\nPrograms=1\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n[Applications]\r\nEPAR=0\r\n";
    for (int button = 0; button < 35; ++button) text += std::to_string(button) + "=\r\n";
    text += "\r\n[Prog0]\r\nProgname=Notepad\r\n";
    for (int button = 0; button < 35; ++button)
        text += std::to_string(button) + "=" + (button == VolumeUp ? volumeUpKeys : "") + "\r\n";
    return text + "\r\n";
}

// Whether the handset's lamp is lit: the receiver holds a code that the
// program has not read yet.
bool LampLit(HWND handset) {
    RECT place{};
    GetWindowRect(handset, &place);
    HDC screen = GetDC(nullptr);
    const COLORREF colour =
        GetPixel(screen, place.left + VirtualRemoteLamp.CentreX(), place.top + VirtualRemoteLamp.CentreY());
    ReleaseDC(nullptr, screen);
    return GetRValue(colour) > 200;
}

TEST(VirtualRemoteEndToEnd, ClickOnVolumeUpTypesTheNotepadProfileIntoNotepad) {
    UiThread ui;
    User user(ui);
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 5000)) << "an icon is already in the tray";

    RemoteInstance remote("virtual-remote", Receiver::Virtual);
    remote.WriteSettings(NotepadSettings("Volume up_ENTER_"));
    Notepad notepad;
    ASSERT_NE(notepad.Window(), nullptr) << "Notepad did not start";
    // Smaller, and reaching under the handset's left edge: the screenshot
    // shows the remote in front of Notepad (the README's picture).
    SetWindowPos(notepad.Window(), nullptr, 400, 80, 480, 320, SWP_NOZORDER | SWP_NOACTIVATE);
    remote.Start();

    HWND handset = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            handset = FindWindowA(VirtualRemoteClassName, VirtualRemoteCaption);
            return handset != nullptr && IsWindowVisible(handset);
        },
        10000))
        << "the virtual remote did not appear";

    SetForegroundWindow(notepad.Window());
    ASSERT_TRUE(WaitForForeground(notepad.Window()));

    RECT place{};
    GetWindowRect(handset, &place);
    const VirtualRemoteRect& button = VirtualRemoteButtons[VolumeUp].Rect;
    user.Click(place.left + button.CentreX(), place.top + button.CentreY());

    EXPECT_TRUE(WaitFor([&] { return notepad.Text() == "Volume up\r\n"; }, 5000)) << notepad.Text();
    EXPECT_EQ(GetForegroundWindow(), notepad.Window());
    // A click is one press: once the program has read it (the lamp out) and
    // finished that tick (its thread answers), nothing more can arrive.
    EXPECT_TRUE(WaitFor([&] { return !LampLit(handset); }, 5000)) << "the lamp stays lit";
    EXPECT_TRUE(RoundTrip(handset));
    EXPECT_EQ(notepad.Text(), "Volume up\r\n");
    Screenshot("virtual-remote-notepad", {notepad.Window(), handset});
}

}  // namespace
