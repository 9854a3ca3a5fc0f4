// Key sequences typed through the Win32 keyboard adapter into real EDIT
// controls of the window in front, which runs on a thread of its own as the
// target program would: on the X keymaps and code pages people have, with Caps
// Lock switched by a real X key event.
#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "keys/KeyNotation.h"
#include "keys/Sendkey2.h"
#include "support/Waits.h"
#include "win32/Win32Keyboard.h"

using namespace telvo::keys;
using namespace telvo::win32;

namespace {

// Text in the process's ANSI code page, as key sequences are written, and as
// the Unicode edits hold it.
std::wstring Wide(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

std::string Ansi(const std::wstring& wide) {
    std::string ansi(wide.size() * 2, '\0');
    ansi.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                             ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr)));
    return ansi;
}

// A window with two single-line Unicode edits, made and served by a thread of
// its own with a Unicode message loop. Tab in the first edit moves the focus
// to the second, as a dialog would, and Ctrl+A selects all, as in the edits of
// common controls version 6 (this test has no manifest for them);
// Ctrl+Shift+A does nothing there, so that the two tell apart.
class TypingTarget {
public:
    TypingTarget() : thread_([this] { Run(); }) {
        std::unique_lock<std::mutex> lock(mutex_);
        started_.wait(lock, [this] { return window_ != nullptr; });
    }
    ~TypingTarget() {
        Call([this] { DestroyWindow(window_); });
        thread_.join();
    }
    TypingTarget(const TypingTarget&) = delete;
    TypingTarget& operator=(const TypingTarget&) = delete;

    // Runs a function on the window's thread and waits for it.
    void Call(const std::function<void()>& function) const {
        SendMessageW(window_, CallMessage, 0, reinterpret_cast<LPARAM>(&function));
    }

    // The first edit holds the text with the focus and the caret at its end;
    // the second one is empty.
    void Reset(const std::string& first) const {
        Call([&] {
            SetWindowTextW(edits_[0], Wide(first).c_str());
            SetWindowTextW(edits_[1], L"");
            SetFocus(edits_[0]);
            SendMessageW(edits_[0], EM_SETSEL, first.size(), first.size());
        });
    }

    std::wstring Text(int edit) const {
        wchar_t buffer[256] = {};
        SendMessageW(edits_[edit], WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }

    HWND Focus() const {
        GUITHREADINFO info{sizeof info};
        return GetGUIThreadInfo(threadId_, &info) ? info.hwndFocus : nullptr;
    }
    HWND Edit(int edit) const { return edits_[edit]; }
    bool InFrontWithFocusOnTheFirstEdit() const { return GetForegroundWindow() == window_ && Focus() == edits_[0]; }

    // Whether input or posted messages wait for the window's thread: typing
    // has arrived when none do.
    bool Idle() const {
        DWORD status = 0;
        Call([&] { status = HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)); });
        return status == 0;
    }

    bool CapsLockOn() const {
        bool on = false;
        Call([&] { on = (GetKeyState(VK_CAPITAL) & 1) != 0; });
        return on;
    }

private:
    static constexpr UINT CallMessage = WM_APP;

    void Run() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KeyboardTypingTest";
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, L"KeyboardTypingTest", L"Keyboard typing test",
                                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 160, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        for (int edit = 0; edit < 2; ++edit) {
            edits_[edit] = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10 + 40 * edit,
                                           360, 28, window, nullptr, GetModuleHandleW(nullptr), nullptr);
        }
        SetPropW(edits_[0], L"next", edits_[1]);
        SetPropW(edits_[0], L"proc",
                 reinterpret_cast<HANDLE>(SetWindowLongPtrW(edits_[0], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FirstProc))));
        SetForegroundWindow(window);
        SetFocus(edits_[0]);
        threadId_ = GetCurrentThreadId();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            window_ = window;
        }
        started_.notify_one();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == CallMessage) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        }
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK FirstProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_KEYDOWN && wParam == VK_TAB) {
            SetFocus(static_cast<HWND>(GetPropW(edit, L"next")));
            return 0;
        }
        if (message == WM_CHAR && wParam == '\t') return 0;
        if (message == WM_CHAR && wParam == 1) {  // Ctrl+A, or Ctrl+Shift+A
            if (GetKeyState(VK_SHIFT) >= 0) SendMessageW(edit, EM_SETSEL, 0, -1);
            return 0;
        }
        return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(edit, L"proc")), edit, message, wParam, lParam);
    }

    std::mutex mutex_;
    std::condition_variable started_;
    HWND window_ = nullptr;
    HWND edits_[2] = {};
    DWORD threadId_ = 0;
    std::thread thread_;
};

void Type(const std::string& keySequence) {
    Win32Keyboard keyboard;
    SendKeySequence(keyboard, ExpandKeyTokens(keySequence));
}

// Caps Lock pressed on the X server's keyboard (xdotool), as a user's key
// would be. Wine follows it in every thread of a process whose window is in
// front; the process handle of a Unix program cannot be waited on.
void PressCapsLockOnTheXServer() {
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    char commandLine[] = "xdotool key Caps_Lock";
    ASSERT_TRUE(CreateProcessA("Z:\\usr\\bin\\xdotool", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "xdotool did not start";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// One sequence and what the two edits show afterwards, in the ANSI code page.
struct Typed {
    const char* sequence;
    const char* first;        // the first edit
    const char* second = "";  // the second edit (Tab moves the focus there)
    const char* before = "";  // what the first edit held before
};

// Texts and keys on any layout.
const std::vector<Typed> EverydayTexts = {
    {"Hello, World!", "Hello, World!"},
    {"_SHDN_abc_SHUP_d", "ABCd"},
    {"_CTRLDN_a_CTRLUP_new", "new", "", "old text"},
    // Ctrl+A after a Shift pressed and let go, and A typed under the
    // sequence's Shift after Ctrl+Shift+A: with Caps Lock on as well.
    {"_CTRLDN__SHDN__SHUP_a_CTRLUP_new", "new", "", "old text"},
    {"_SHDN__CTRLDN_a_CTRLUP_b_SHUP_", "oldB", "", "old"},
    {"abc_BKSP_", "ab"},
    // Wine's default keymap has no key for it: the character event types it.
    {"K\xE4se", "K\xE4se"},
    {"x_TAB_y", "x", "y"},
};

// Characters typed through dead keys on German, US-International, French and
// Nordic layouts, AltGr characters, and mixed case.
const std::vector<Typed> DeskTexts = {
    {"^e \xB4" "e `a 'a \"o ~n", "^e \xB4" "e `a 'a \"o ~n"},
    {"say \"eat\" 'a'", "say \"eat\" 'a'"},
    {"user@example.com {yz} [x]", "user@example.com {yz} [x]"},
    {"Hello _SHDN_abc_SHUP_ World", "Hello ABC World"},
};

class KeyboardTyping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PumpUntil([&] { return target.InFrontWithFocusOnTheFirstEdit(); }))
            << "the test window did not get the focus";
    }
    void TearDown() override {
        if (capsLockSwitched_) EXPECT_TRUE(SetCapsLock(false)) << "Caps Lock stays on";
    }

    // Until the window's thread and this one (the synthesiser's) both see
    // Caps Lock so: one press, a second one if Wine had it out of step with
    // the X server.
    bool SetCapsLock(bool on) {
        capsLockSwitched_ = true;
        const auto seen = [&] { return target.CapsLockOn() == on && ((GetKeyState(VK_CAPITAL) & 1) != 0) == on; };
        for (int press = 0; press < 2 && !seen(); ++press) {
            PressCapsLockOnTheXServer();
            PumpUntil(seen, 3000);
        }
        return seen();
    }

    // Each sequence arrives exactly: the edits show what they should once the
    // window's thread has taken in all the input.
    void ExpectTyped(const std::vector<Typed>& cases) {
        for (const Typed& c : cases) {
            ASSERT_TRUE(PumpUntil([&] { return target.Idle(); })) << "input from before is still waiting";
            target.Reset(c.before);
            Type(c.sequence);
            const std::wstring first = Wide(c.first);
            const std::wstring second = Wide(c.second);
            const bool arrived =
                PumpUntil([&] { return target.Idle() && target.Text(0) == first && target.Text(1) == second; });
            EXPECT_TRUE(arrived) << "typed \"" << c.sequence << "\", arrived \"" << Ansi(target.Text(0)) << "\" and \""
                                 << Ansi(target.Text(1)) << "\"";
        }
    }

    TypingTarget target;

private:
    bool capsLockSwitched_ = false;
};

TEST_F(KeyboardTyping, SequencesArriveAsWritten) {
    ExpectTyped(EverydayTexts);
    EXPECT_EQ(target.Focus(), target.Edit(1));  // moved by the Tab of the last one
}

TEST_F(KeyboardTyping, CapsLockChangesNothingAndStaysOn) {
    ASSERT_TRUE(SetCapsLock(true)) << "Caps Lock did not come on";
    ExpectTyped(EverydayTexts);
    EXPECT_TRUE(target.CapsLockOn());
    EXPECT_TRUE(GetKeyState(VK_CAPITAL) & 1);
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

// A wait handles the messages that arrive during it, as they come, and lasts
// its whole time; a quit request ends it at once and stays for the message
// loop.
namespace {

LARGE_INTEGER handledAt;
bool quitWhenHandled = false;

// Notes when WM_APP is handled, and asks to quit then if told to.
LRESULT CALLBACK WaitTargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcA(window, message, wParam, lParam);
    QueryPerformanceCounter(&handledAt);
    if (quitWhenHandled) PostQuitMessage(3);
    return 0;
}

}  // namespace

TEST(KeyboardYield, AWaitHandlesMessagesAsTheyComeAndEndsAtAQuitRequest) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WaitTargetProc;
    windowClass.lpszClassName = "TelvoTestWaitTarget";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "TelvoTestWaitTarget", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const auto millisecondsSince = [&](const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
        return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    };
    Win32Keyboard keyboard;
    for (const bool quit : {false, true}) {
        quitWhenHandled = quit;
        handledAt.QuadPart = 0;
        // A message from another thread 30 ms into the wait.
        std::thread poster([window] {
            Sleep(30);
            PostMessageA(window, WM_APP, 0, 0);
        });
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        keyboard.WaitWhileDispatching(quit ? 5000 : 1000);
        QueryPerformanceCounter(&end);
        poster.join();
        ASSERT_NE(handledAt.QuadPart, 0) << "the message was not handled in the wait, quit " << quit;
        EXPECT_LT(millisecondsSince(start, handledAt), 900.0) << "the message waited for the end of the wait";
        if (quit) {
            EXPECT_LT(millisecondsSince(start, end), 2500.0) << "the quit request did not end the wait";
            const std::optional<int> exitCode = TakeQuitMessage();
            EXPECT_EQ(exitCode, std::optional<int>(3));
        } else {
            EXPECT_GE(millisecondsSince(start, end), 1000.0);
        }
    }
    DestroyWindow(window);
}

// Run only with their X keymap set before this process starts
// (scripts/with-keymap): Wine reads the keymap at process start.
class GermanKeyboard : public KeyboardTyping {};
class UsInternationalKeyboard : public KeyboardTyping {};

TEST_F(GermanKeyboard, CharactersArriveAsWrittenWithCapsLockOffAndOn) {
    ASSERT_EQ(VkKeyScanA('@'), 0x0651) << "the German keymap is not in effect";
    ExpectTyped(DeskTexts);
    ASSERT_TRUE(SetCapsLock(true)) << "Caps Lock did not come on";
    ExpectTyped(DeskTexts);
}

TEST_F(UsInternationalKeyboard, CharactersArriveAsWrittenWithCapsLockOffAndOn) {
    // Wine finds " on AltGr+Shift of the key whose own characters are dead.
    ASSERT_EQ(VkKeyScanA('"'), 0x07DE) << "the US-International keymap is not in effect";
    ExpectTyped(DeskTexts);
    ASSERT_TRUE(SetCapsLock(true)) << "Caps Lock did not come on";
    ExpectTyped(DeskTexts);
}

// Run only in a process whose ANSI code page is 932 (LC_ALL=ja_JP.UTF-8 for
// Wine): text in Shift-JIS.
class JapaneseCodePage : public KeyboardTyping {};

TEST_F(JapaneseCodePage, DoubleByteCharactersArriveWhole) {
    ASSERT_EQ(GetACP(), 932u) << "the Japanese code page is not in effect";
    ExpectTyped({
        {"\x93\xFA\x96\x7B abc", "\x93\xFA\x96\x7B abc"},  // two kanji
        {"abc\x93", "abc"},  // a lead byte without its trail byte
        // Half-width katakana are single bytes; Wine names the key of ? for them.
        {"\xB1\xB2\xB3", "\xB1\xB2\xB3"},
        {"_SHDN_a_SHUP_\x82\xA0", "A\x82\xA0"},
    });
}

}  // namespace
