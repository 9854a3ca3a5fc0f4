// The virtual remote of the receiver test double, pressed with real mouse
// input while a window of another program is in front, as a user trying
// profiles would press it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "UserDriver.h"
#include "avertv32/VirtualReceiver.h"
#include "support/Waits.h"
#include "avertv32/VirtualRemoteLayout.h"
#include "remote/Buttons.h"

using namespace telvo::remote;

namespace {

// Indexes into VirtualRemoteButtons. The tests count on button 27 reporting 0x8E in the full
// variant and 0x58 in the plain one, and on button 31 having no plain code.
constexpr ButtonIndex VolumePlus = 27;
constexpr ButtonIndex RedButton = 31;

std::string ExecutableFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, length);
    return file.substr(0, file.find_last_of('\\') + 1);
}

// Binary mode keeps the \r\n line ends that the tests compare. A file that does not exist reads as
// an empty string, which the drag test uses to wait for the first save.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of one variant of the double in a folder of its own, without a
// script, loaded into this process. Made and destroyed on the windows'
// thread: unloading the library takes its window with it.
class ReceiverDouble {
public:
    explicit ReceiverDouble(const std::string& variant, const std::string& settings = "",
                            const std::string& script = "") {
        // The process id and this counter make each path unique. Windows tells loaded libraries
        // apart by path, so each copy starts with fresh state and its own settings file.
        static int copies = 0;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        Folder = std::string(temp) + "virtual-remote-" + variant + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++copies) + "\\";
        CreateDirectoryA(Folder.c_str(), nullptr);
        const std::string source = ExecutableFolder() + "..\\avertv32\\" + variant + "\\avertv32.dll";
        EXPECT_TRUE(CopyFileA(source.c_str(), (Folder + "avertv32.dll").c_str(), FALSE)) << source;
        // The settings and the script are written before the library is loaded, so it can read
        // them however early it looks. An empty argument leaves the file out altogether.
        if (!settings.empty()) std::ofstream(Folder + "avertv32.ini", std::ios::binary) << settings;
        if (!script.empty()) std::ofstream(Folder + "avertv32.script", std::ios::binary) << script;
        module_ = LoadLibraryA((Folder + "avertv32.dll").c_str());
        EXPECT_NE(module_, nullptr);
        isReady_ = Entry("AVER_IsRemoteDataReady");
        getData_ = Entry("AVER_GetRemoteData");
    }
    ~ReceiverDouble() {
        // Null when loading failed, which the constructor has reported by then.
        if (module_) FreeLibrary(module_);
    }

    // Calls as the program's poll makes them, on the windows' thread.
    int IsReady(const User& user) const { return user.Ui().Get<int>([this] { return isReady_(); }); }
    // The test's script runs on the player's thread, so the call is handed to the windows' thread
    // and the script waits for the result.
    int GetData(const User& user) const { return user.Ui().Get<int>([this] { return getData_(); }); }

    // Read from the disk at each call, so it shows what the library has written so far.
    std::string Settings() const { return ReadFile(Folder + "avertv32.ini"); }

    std::string Folder;

private:
    using EntryPoint = int(WINAPI*)();
    // The step through void (*)() keeps GCC from warning about a cast between unlike function
    // types. The result is null when the library did not load or lacks the name.
    EntryPoint Entry(const char* name) const {
        return module_ ? reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)))
                       : nullptr;
    }
    HMODULE module_ = nullptr;
    EntryPoint isReady_ = nullptr;
    EntryPoint getData_ = nullptr;
};

// A window of another program in front, with the focus in its edit.
class TargetProgram {
public:
    TargetProgram() {
        const std::string program = ExecutableFolder() + "target_app.exe";
        // By convention the first word is the program's name, so the caption starts at the second.
        // A std::string that is not const gives CreateProcessA the writable buffer it takes.
        std::string commandLine = "target_app.exe " + Caption;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        EXPECT_TRUE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process_))
            << program;
        WaitFor(
            [&] {
                // The edit may be created after its window, so the wait goes on until both are
                // found.
                Window = FindWindowA("TelvoTargetApp", Caption.c_str());
                return Window && (Edit = FindWindowExA(Window, nullptr, "Edit", nullptr)) != nullptr;
            },
            10000);
        // Waiting here lets a test take for granted that this window was in front before the
        // remote appeared.
        if (Window) WaitForForeground(Window);
    }
    ~TargetProgram() {
        // Asks the program to close in its own way first; it is ended by force only if it is still
        // running after 5 seconds.
        if (Window) PostMessageA(Window, WM_CLOSE, 0, 0);
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }

    HWND Focus() const { return FocusOnThreadOf(Window); }
    std::string Typed() const { return Edit ? WindowText(Edit) : "(no edit)"; }

    // Set before the constructor's body runs, which passes it to the program and then looks the
    // window up by it.
    const std::string Caption = "Untitled - Notepad";
    HWND Window = nullptr;
    HWND Edit = nullptr;

private:
    PROCESS_INFORMATION process_{};
};

// Checks the focus as well as the foreground window, because the focus could move while the same
// window stays in front. These are EXPECTs, so a script goes on to let go of a button it holds.
void ExpectStillInFront(const TargetProgram& target, const char* when) {
    EXPECT_EQ(GetForegroundWindow(), target.Window) << when;
    EXPECT_EQ(target.Focus(), target.Edit) << when;
}

// The mouse's left button, held and let go separately.
void SendMouse(DWORD flags, POINT at) {
    // User's own SendMouse is private and its public methods pair each press with a release, so
    // the event is built here again with the same rounding.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((at.x * 65536LL + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = static_cast<LONG>((at.y * 65536LL + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN));
    // The position goes with the button event, so a release lands at its point without a separate
    // move.
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}
// Does not wait out the double-click time as User::Click does, so presses can follow each other at
// once.
void MouseDown(const User& user, POINT at) {
    user.MoveTo(at.x, at.y);
    SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    user.Settle();
}
void MouseUp(const User& user, POINT at) {
    SendMouse(MOUSEEVENTF_LEFTUP, at);
    user.Settle();
}

// The virtual remote that the double's first call showed, painted on the
// screen.
HWND VirtualRemote(const User& user) {
    HWND window = nullptr;
    // The window comes only with the double's first call, so IsReady or GetData has to be called
    // before this.
    user.WaitUntil([&] { return (window = FindWindowA(VirtualRemoteClassName, VirtualRemoteCaption)) != nullptr; },
                   "the virtual remote");
    // Makes the window paint now if a paint is still due, so that FaceColour does not read an
    // unpainted face.
    user.Ui().Call([&] { UpdateWindow(window); });
    return window;
}

// The full double, with a window of another program in front.
class VirtualRemoteInFrontOf : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running, so no mouse input is sent
        // when the target is missing or not in front.
        ASSERT_NE(target.Window, nullptr);
        ASSERT_EQ(GetForegroundWindow(), target.Window);
    }
    // Members are made in this order: the target is in front before the double is loaded, and the
    // double is unloaded before the target closes.
    TargetProgram target;
    ReceiverDouble receiver{"full"};
};

// The layout is in client coordinates of the remote, while the mouse input needs screen
// coordinates.
POINT ButtonCentre(HWND remote, ButtonIndex button) {
    const VirtualRemoteRect& rect = VirtualRemoteButtons[button].Rect;
    return User::ClientToScreenPoint(remote, rect.CentreX(), rect.CentreY());
}

POINT SwitchPoint(HWND remote) {
    // Six pixels in from the left edge and halfway down, which is inside the switch's rectangle.
    return User::ClientToScreenPoint(remote, VirtualRemotePlainSwitch.Left + 6, VirtualRemotePlainSwitch.CentreY());
}

// A point of a button's face, beside its label, as the window painted it
// (its own bits: the screen takes them in a moment later).
COLORREF FaceColour(HWND remote, ButtonIndex button) {
    const VirtualRemoteRect& rect = VirtualRemoteButtons[button].Rect;
    HDC dc = GetDC(remote);
    // GetDC gives a device context whose origin is the client area's corner, so the layout's
    // coordinates are used as they are.
    const COLORREF colour = GetPixel(dc, rect.Left + 6, rect.CentreY());
    ReleaseDC(remote, dc);
    return colour;
}

TEST_F(VirtualRemoteInFrontOf, HeldVolumePlusIsReportedWhileTheWindowInFrontKeepsTheFocus) {
    RunWhileShown([&](User& user) {
        // The first call shows the window, without taking the foreground.
        EXPECT_EQ(receiver.IsReady(user), 0);
        HWND remote = VirtualRemote(user);
        EXPECT_TRUE(IsWindowVisible(remote));
        const LONG_PTR extended = GetWindowLongPtrA(remote, GWL_EXSTYLE);
        // The mask keeps only these three styles, and comparing with all of them fails if one is
        // missing.
        EXPECT_EQ(extended & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
                  WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
        ExpectStillInFront(target, "after the window showed");
        Screenshot("virtual-remote");
        // The colour of the button at rest, compared later with the held and the released button,
        // so that the test does not depend on a particular colour.
        const COLORREF released = FaceColour(remote, VolumePlus);

        MouseDown(user, ButtonCentre(remote, VolumePlus));
        // Polling several times shows that reading the code does not use up the press: the button
        // is reported for as long as it is held.
        for (int poll = 0; poll < 5; ++poll) {
            EXPECT_EQ(receiver.IsReady(user), 1) << "poll " << poll;
            // The toggle bit is masked out, so the check holds whichever way it stands for this
            // press.
            EXPECT_EQ(receiver.GetData(user) & ~VirtualReceiver::ToggleBit, 0x8E) << "poll " << poll;
        }
        EXPECT_NE(FaceColour(remote, VolumePlus), released) << "the button shows pressed while held";
        Screenshot("virtual-remote-pressed");
        ExpectStillInFront(target, "while the button was held");

        MouseUp(user, ButtonCentre(remote, VolumePlus));
        EXPECT_EQ(receiver.IsReady(user), 0);
        // Asked twice to show that the release leaves no late report behind.
        EXPECT_EQ(receiver.IsReady(user), 0);
        EXPECT_EQ(FaceColour(remote, VolumePlus), released);
        ExpectStillInFront(target, "after the button was let go");
        EXPECT_EQ(target.Typed(), "");
    });
}

TEST(VirtualRemote, PlainVariantReportsPlainCodesAndAnIdleValueThatNamesNoButton) {
    ReceiverDouble receiver("plain");
    RunWhileShown([&](User& user) {
        // This variant is polled through GetData alone, so this first call is also what brings up
        // the window.
        const int idle = receiver.GetData(user);
        EXPECT_EQ(idle, VirtualReceiver::PlainIdleValue);
        // The idle value has to map to no button, or a poll of an untouched remote would count as
        // a press.
        EXPECT_EQ(MapCodePlain(static_cast<std::uint32_t>(idle)), NoButton);
        HWND remote = VirtualRemote(user);
        Screenshot("virtual-remote-plain");

        MouseDown(user, ButtonCentre(remote, VolumePlus));
        // Compared without a mask, since the plain code is expected to be the bare value, and the
        // same on each poll.
        EXPECT_EQ(receiver.GetData(user), 0x58);
        EXPECT_EQ(receiver.GetData(user), 0x58);
        MouseUp(user, ButtonCentre(remote, VolumePlus));
        EXPECT_EQ(receiver.GetData(user), idle);

        // "Red" has no plain code: it cannot be pressed.
        const COLORREF released = FaceColour(remote, RedButton);
        // The press goes to the middle of the button as for any other; both the reported value and
        // the face must stay as they were.
        MouseDown(user, ButtonCentre(remote, RedButton));
        EXPECT_EQ(receiver.GetData(user), idle);
        EXPECT_EQ(FaceColour(remote, RedButton), released);
        MouseUp(user, ButtonCentre(remote, RedButton));
    });
}

TEST_F(VirtualRemoteInFrontOf, SwitchChoosesTheCodesOfTheNextRunWithoutTakingTheFocus) {
    RunWhileShown([&](User& user) {
        receiver.IsReady(user);
        HWND remote = VirtualRemote(user);
        user.Click(SwitchPoint(remote).x, SwitchPoint(remote).y);
        // The whole file is compared: with the window not moved, no Left or Top line may appear.
        EXPECT_EQ(receiver.Settings(), "[VirtualRemote]\r\nInterface=plain\r\n");
        Screenshot("virtual-remote-switch");
        ExpectStillInFront(target, "after the switch was clicked");
        // On the same spot as the first click, but Click waits out the double-click time, so the
        // window sees two single clicks.
        user.Click(SwitchPoint(remote).x, SwitchPoint(remote).y);
        EXPECT_EQ(receiver.Settings(), "[VirtualRemote]\r\nInterface=ready-flag\r\n");
        // The codes of this run stay what the library presents.
        MouseDown(user, ButtonCentre(remote, VolumePlus));
        // The switch has been used twice by now, and the press is still reported through the ready
        // flag with the full code.
        EXPECT_EQ(receiver.IsReady(user), 1);
        EXPECT_EQ(receiver.GetData(user) & ~VirtualReceiver::ToggleBit, 0x8E);
        MouseUp(user, ButtonCentre(remote, VolumePlus));
        ExpectStillInFront(target, "after a press");
    });
}

TEST_F(VirtualRemoteInFrontOf, DraggingTheBodyMovesItAndItsPlaceIsKept) {
    RunWhileShown([&](User& user) {
        receiver.IsReady(user);
        HWND remote = VirtualRemote(user);
        RECT before{};
        GetWindowRect(remote, &before);
        // The point at 30,30 serves as a part of the body that can be dragged.
        const POINT grip = User::ClientToScreenPoint(remote, 30, 30);
        // The mouse outruns the window, which a timer brings after it: the
        // button goes up once the window has arrived, and a release outside
        // it is noticed a moment later.
        user.Drag(grip.x, grip.y, grip.x - 300, grip.y + 40, [&] {
            RECT now{};
            GetWindowRect(remote, &now);
            return std::abs(now.left - (before.left - 300)) <= 1 && std::abs(now.top - (before.top + 40)) <= 1;
        });
        // The place is saved only after the window notices the release, which Settle does not
        // cover when a timer does the noticing. The file does not exist until then.
        user.WaitUntil([&] { return !receiver.Settings().empty(); }, "the place to be saved");
        RECT after{};
        GetWindowRect(remote, &after);
        // Within a pixel: absolute mouse coordinates are rounded.
        EXPECT_NEAR(after.left, before.left - 300, 1);
        EXPECT_NEAR(after.top, before.top + 40, 1);
        // Built from where the window really ended up, not from the intended place, so the pixel
        // of rounding allowed above does not matter here.
        EXPECT_EQ(receiver.Settings(), "[VirtualRemote]\r\nInterface=ready-flag\r\nLeft=" + std::to_string(after.left) +
                                           "\r\nTop=" + std::to_string(after.top) + "\r\n");
        ExpectStillInFront(target, "after the drag");
        EXPECT_EQ(receiver.IsReady(user), 0);
    });
}

TEST(VirtualRemote, SlidingOffAButtonLetsItGoAndLettingGoOutsideLeavesNothingHeld) {
    ReceiverDouble receiver("full");
    RunWhileShown([&](User& user) {
        receiver.IsReady(user);
        HWND remote = VirtualRemote(user);
        const COLORREF released = FaceColour(remote, VolumePlus);
        const POINT button = ButtonCentre(remote, VolumePlus);
        // 400 pixels to the left and 100 down, which the test takes to be outside the remote's
        // window.
        const POINT away = {button.x - 400, button.y + 100};

        // Off the window, where it no longer gets the mouse's messages: a
        // timer follows the mouse, so this takes a moment.
        MouseDown(user, button);
        EXPECT_EQ(receiver.IsReady(user), 1);
        receiver.GetData(user);
        user.MoveTo(away.x, away.y);
        // Polls through the double itself, so it waits for the very change that the program would
        // see.
        user.WaitUntil([&] { return receiver.IsReady(user) == 0; }, "the button to let go when left");
        user.MoveTo(button.x, button.y);
        // Coming back with the mouse button still down must not press it again; that takes a new
        // press.
        EXPECT_EQ(receiver.IsReady(user), 0) << "back on the button, still held";
        EXPECT_EQ(FaceColour(remote, VolumePlus), released);
        MouseUp(user, button);

        // Let go outside: the next click counts at once.
        MouseDown(user, button);
        receiver.GetData(user);
        user.MoveTo(away.x, away.y);
        // The release happens over whatever is at that point, so the remote may get no message of
        // it.
        MouseUp(user, away);
        // Follows without waiting for the remote to notice the release, which is the case this
        // part is about.
        MouseDown(user, button);
        EXPECT_EQ(receiver.IsReady(user), 1);
        EXPECT_EQ(receiver.GetData(user) & ~VirtualReceiver::ToggleBit, 0x8E);
        MouseUp(user, button);
        EXPECT_EQ(receiver.IsReady(user), 0);
        EXPECT_EQ(FaceColour(remote, VolumePlus), released);
    });
}

TEST(VirtualRemote, StoredSettingsPlaceTheWindowAndSetTheSwitch) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The place used when the settings give none that can be used: the top right corner of the
    // work area, 16 pixels in from both edges.
    const POINT standard = {work.right - VirtualRemoteWidth - 16, work.top + 16};
    struct Case {
        const char* settings;
        POINT place;
        const char* afterSwitch;  // Interface= after one click on the switch
    };
    // In order: well-formed settings; other letter case, spaces and line ends, with a window
    // partly off the left edge; a place off the screen; values that cannot be read; and no
    // settings at all. The last two count as ready-flag, so one click on the switch turns them to
    // plain.
    const Case cases[] = {
        {"[VirtualRemote]\r\nInterface=plain\r\nLeft=100\r\nTop=120\r\n", {100, 120}, "ready-flag"},
        {"[virtualremote]\nINTERFACE = Plain\nleft=-30\ntop=0\n", {-30, 0}, "ready-flag"},
        {"[VirtualRemote]\nInterface=ready-flag\nLeft=5000\nTop=10\n", standard, "plain"},
        {"[VirtualRemote]\nInterface=sideways\nLeft=12abc\nTop=10\n", standard, "plain"},
        {"\x01\x02garbage without sections", standard, "plain"},
    };
    for (const Case& c : cases) {
        // Made inside the loop, so each library and its window are gone before the next case looks
        // for a window by the same class and caption.
        ReceiverDouble receiver("full", c.settings);
        RunWhileShown([&](User& user) {
            receiver.IsReady(user);
            HWND remote = VirtualRemote(user);
            RECT place{};
            GetWindowRect(remote, &place);
            EXPECT_EQ(place.left, c.place.x) << c.settings;
            EXPECT_EQ(place.top, c.place.y) << c.settings;
            user.Click(SwitchPoint(remote).x, SwitchPoint(remote).y);
            // Looks for the one line only, since the file may also hold the window's place. The
            // \r\n makes sure that the value ends there.
            EXPECT_NE(receiver.Settings().find(std::string("Interface=") + c.afterSwitch + "\r\n"), std::string::npos)
                << c.settings;
        });
    }
}

TEST(VirtualRemote, ScriptedModeShowsNoWindow) {
    // One press of code 0xE3 is scripted: the first poll is ready, and after its code is read the
    // next one is not.
    ReceiverDouble receiver("full", "", "1 0xE3\n");
    RunWhileShown([&](User& user) {
        EXPECT_EQ(receiver.IsReady(user), 1);
        // Compared with no bits masked out: a scripted code is expected back exactly as written.
        EXPECT_EQ(receiver.GetData(user), 0xE3);
        EXPECT_EQ(receiver.IsReady(user), 0);
        // The window would have come with the first call.
        EXPECT_EQ(FindWindowA(VirtualRemoteClassName, nullptr), nullptr);
    });
}

}  // namespace
