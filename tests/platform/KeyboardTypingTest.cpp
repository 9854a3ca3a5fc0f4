// Key sequences typed through the Win32 keyboard adapter into a real EDIT
// control of a window of this process, which has the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "keys/KeyNotation.h"
#include "keys/Sendkey2.h"
#include "win32/Win32Keyboard.h"

namespace {

// Two single-line edits. Tab in the first moves the focus to the second, as
// a dialog would, and Ctrl+A selects all, as in the edits of common controls
// version 6 (this test has no manifest for them).
class TypingWindow {
public:
    TypingWindow() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KeyboardTypingTest";
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, "KeyboardTypingTest", "Keyboard typing test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  100, 100, 400, 160, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        First = CreateEdit(10);
        Second = CreateEdit(50);
        SetPropA(First, "next", Second);
        editProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(First, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FirstProc)));
        SetPropA(First, "proc", reinterpret_cast<HANDLE>(editProc_));
        SetForegroundWindow(window_);
        SetFocus(First);
        PumpUntil([&] { return GetForegroundWindow() == window_ && GetFocus() == First; });
        // The focus events of the X server that follow a new foreground window
        // can reset Wine's modifier state (a Shift held by a token was lost
        // without this wait); let them arrive before typing.
        PumpFor(300);
    }
    ~TypingWindow() { DestroyWindow(window_); }

    HWND First = nullptr;
    HWND Second = nullptr;

    bool HasFocus() const { return GetForegroundWindow() == window_ && GetFocus() == First; }

    // Pumps messages until the edit shows the text or two seconds pass, and
    // returns what it shows.
    static std::string WaitForText(HWND edit, const std::string& expected) {
        PumpUntil([&] { return Text(edit) == expected; });
        return Text(edit);
    }

    static std::string Text(HWND edit) {
        char buffer[256] = {};
        GetWindowTextA(edit, buffer, sizeof buffer);
        return buffer;
    }

    template <typename Done>
    static bool PumpUntil(Done done) {
        Win32Keyboard pump;
        for (int round = 0; round < 200; ++round) {
            pump.DispatchWaitingMessages();
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }

    static void PumpFor(int milliseconds) {
        Win32Keyboard pump;
        for (int waited = 0; waited < milliseconds; waited += 10) {
            pump.DispatchWaitingMessages();
            Sleep(10);
        }
    }

private:
    HWND CreateEdit(int top) {
        return CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, top,
                               360, 28, window_, nullptr, GetModuleHandleA(nullptr), nullptr);
    }

    static LRESULT CALLBACK FirstProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_KEYDOWN && wParam == VK_TAB) {
            SetFocus(static_cast<HWND>(GetPropA(edit, "next")));
            return 0;
        }
        if (message == WM_CHAR && wParam == '\t') return 0;
        if (message == WM_CHAR && wParam == 1) {  // Ctrl+A
            SendMessageA(edit, EM_SETSEL, 0, -1);
            return 0;
        }
        return CallWindowProcA(reinterpret_cast<WNDPROC>(GetPropA(edit, "proc")), edit, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    WNDPROC editProc_ = nullptr;
};

void Type(const std::string& keySequence) {
    Win32Keyboard keyboard;
    SendKeySequence(keyboard, ExpandKeyTokens(keySequence));
}

class KeyboardTyping : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.HasFocus()) << "the test window did not get the focus"; }
    TypingWindow window;
};

TEST_F(KeyboardTyping, TextArrivesAsTyped) {
    Type("Hello, World!");
    EXPECT_EQ(TypingWindow::WaitForText(window.First, "Hello, World!"), "Hello, World!");
}

TEST_F(KeyboardTyping, ShiftHeldByTokens) {
    Type("_SHDN_abc_SHUP_d");
    EXPECT_EQ(TypingWindow::WaitForText(window.First, "ABCd"), "ABCd");
}

TEST_F(KeyboardTyping, SelectAllThenReplace) {
    SetWindowTextA(window.First, "old text");
    Type("_CTRLDN_a_CTRLUP_new");
    EXPECT_EQ(TypingWindow::WaitForText(window.First, "new"), "new");
}

TEST_F(KeyboardTyping, Backspace) {
    Type("abc_BKSP_");
    EXPECT_EQ(TypingWindow::WaitForText(window.First, "ab"), "ab");
}

TEST_F(KeyboardTyping, TabMovesTheFocus) {
    Type("x_TAB_y");
    EXPECT_EQ(TypingWindow::WaitForText(window.Second, "y"), "y");
    EXPECT_EQ(TypingWindow::Text(window.First), "x");
    EXPECT_EQ(GetFocus(), window.Second);
}

TEST_F(KeyboardTyping, CharacterWithoutAKeyGoesOutAsItself) {
    // Wine's default keymap has no key for it: the character event types it.
    EXPECT_EQ(VkKeyScanA(static_cast<CHAR>(0xE4)), -1);
    Type("K\xE4se");
    EXPECT_EQ(TypingWindow::WaitForText(window.First, "K\xE4se"), "K\xE4se");
}

// A quit request that arrives while a sequence is typed must still reach the
// program's message loop.
TEST(KeyboardYield, KeepsTheQuitRequestForTheMessageLoop) {
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    PostMessageA(window, WM_NULL, 0, 0);
    PostQuitMessage(7);
    Win32Keyboard keyboard;
    keyboard.DispatchWaitingMessages();
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
    DestroyWindow(window);
}

// Run only with the German X keymap set before this process starts
// (scripts/with-keymap de): AltGr characters go out as themselves.
class GermanKeyboard : public KeyboardTyping {};

TEST_F(GermanKeyboard, AltGrCharactersArriveAsTyped) {
    ASSERT_EQ(VkKeyScanA('@'), 0x0651) << "the German keymap is not in effect";
    Type("user@example.com {yz}");
    EXPECT_EQ(TypingWindow::WaitForText(window.First, "user@example.com {yz}"), "user@example.com {yz}");
}

}  // namespace
