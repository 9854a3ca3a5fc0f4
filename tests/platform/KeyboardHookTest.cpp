// The program's keyboard hook on its thread, against Wine's real input: keys
// from the X server's keyboard (xdotool) and the program's own typing, a
// window of this process in front that logs the key presses it gets. The
// thread exists only while a client is attached; a taken key never reaches
// the window, every other key does; the program's own keys come flagged; a
// client that throws passes the key; once stopped every key passes. And the
// window in front and the press sink as the keyboard receiver sees them.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/KeyboardHook.h"
#include "support/Waits.h"
#include "win32/Win32KeyHook.h"
#include "win32/Win32Keyboard.h"

using namespace telvo;
using namespace telvo::win32;

namespace {

void XServerKeys(const std::string& arguments) {
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    std::string command = "xdotool " + arguments;
    ASSERT_TRUE(CreateProcessA("Z:\\usr\\bin\\xdotool", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "xdotool did not start";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// A window on a thread of its own, as another program's would be, that
// counts the presses of each key it gets. One for all tests, and the first
// window of the process (tests/CMakeLists.txt runs these tests alone): under
// Wine, the X keys of a window shown after the process's earlier windows were
// gone were lost (docs/PLATFORM-NOTES.md).
class KeyWindow {
public:
    static KeyWindow& InFront() {
        static KeyWindow window;
        window.Reset();
        return window;
    }

    KeyWindow() : thread_([this] { Run(); }) {
        EXPECT_TRUE(WaitFor([this] { return window_.load() != nullptr; })) << "no window";
    }
    ~KeyWindow() {
        PostMessageA(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    KeyWindow(const KeyWindow&) = delete;
    KeyWindow& operator=(const KeyWindow&) = delete;

    HWND Handle() const { return window_; }
    int Presses(int key) const { return presses_[key & 0xFF].load(); }

private:
    // In front with no key counted, and a key from the X server arriving.
    void Reset() {
        SetWindowTextA(window_, "Keyboard hook test");
        for (auto& presses : presses_) presses = 0;
        SetForegroundWindow(window_);
        EXPECT_TRUE(WaitForForeground(window_)) << "the window is not in front";
        // The first key sent to a window just shown can lose its press: a
        // harmless one until one arrives.
        for (int attempt = 0; attempt < 5 && Presses(VK_SHIFT) == 0; ++attempt) {
            XServerKeys("key Shift_L");
            WaitFor([this] { return Presses(VK_SHIFT) > 0; }, 1000);
        }
        EXPECT_GT(Presses(VK_SHIFT), 0) << "no key reaches the window";
        presses_[VK_SHIFT] = 0;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<KeyWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) ++self->presses_[wParam & 0xFF];
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    void Run() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KeyboardHookTestWindow";
        RegisterClassA(&windowClass);
        HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 120,
                                      300, 160, nullptr, nullptr, windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetForegroundWindow(window);
        window_ = window;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    std::atomic<int> presses_[256] = {};
    std::atomic<HWND> window_{nullptr};
    std::thread thread_;
};

// A decider that notes every event it sees, takes F13, and throws for the
// key it is told to.
class NotingDecider : public KeyHookDecider {
public:
    struct Seen {
        remote::HookKeyEvent Event;
        remote::KeyForegroundPort::Front Front;
    };

    bool OnKey(const remote::HookKeyEvent& event, remote::KeyForegroundPort& front, remote::KeyPressSink&) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back({event, front.WhatIsInFront()});
        if (event.Key.VirtualKey == throwFor_.load()) throw std::runtime_error("a client's fault");
        return event.Key.VirtualKey == VK_F13;
    }

    void ThrowFor(int key) { throwFor_ = key; }
    std::vector<Seen> SeenOf(int key) const {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Seen> of;
        for (const Seen& seen : seen_) {
            if (seen.Event.Key.VirtualKey == key) of.push_back(seen);
        }
        return of;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    std::atomic<int> throwFor_{-1};
};

class NoSink : public remote::KeyPressSink {
public:
    void Pressed(remote::ButtonIndex) override {}
    void Learned(remote::PhysicalKey) override {}
};

// A client of the hook's own level that takes nothing, detached at its end.
struct PassingClient : base::KeyHookClient {
    ~PassingClient() { base::KeyboardHook::Detach(*this); }
    bool OnKey(const base::HookedKey&) override { return false; }
};

class KeyboardHookTest : public testing::Test {
protected:
    void TearDown() override {
        hook_.Stop();
        EXPECT_EQ(base::KeyboardHook::ThreadId(), 0u) << "the hook thread outlived its clients";
    }
    // The window got key's press (and so every key sent before it).
    bool Arrived(const KeyWindow& window, int key, int presses = 1) const {
        return WaitFor([&] { return window.Presses(key) >= presses; });
    }

    NotingDecider decider_;
    NoSink sink_;
    Win32KeyHook hook_{decider_, sink_};
};

}  // namespace

TEST_F(KeyboardHookTest, TheThreadRunsOnlyWhileAClientIsAttached) {
    ASSERT_EQ(base::KeyboardHook::ThreadId(), 0u);
    ASSERT_TRUE(hook_.Start());
    const DWORD id = base::KeyboardHook::ThreadId();
    ASSERT_NE(id, 0u);
    const HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);

    // A second client shares the thread; the thread stays while one is left.
    PassingClient other;
    ASSERT_TRUE(base::KeyboardHook::Attach(other));
    EXPECT_EQ(base::KeyboardHook::ThreadId(), id);
    hook_.Stop();
    EXPECT_EQ(base::KeyboardHook::ThreadId(), id);
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    base::KeyboardHook::Detach(other);
    EXPECT_EQ(base::KeyboardHook::ThreadId(), 0u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the thread was not joined";
    CloseHandle(thread);

    // Started again after a stop.
    ASSERT_TRUE(hook_.Start());
    EXPECT_NE(base::KeyboardHook::ThreadId(), 0u);
}

TEST_F(KeyboardHookTest, ATakenKeyNeverReachesTheWindowAndEveryOtherKeyDoes) {
    KeyWindow& window = KeyWindow::InFront();
    ASSERT_TRUE(hook_.Start());
    XServerKeys("key F13 a");
    ASSERT_TRUE(Arrived(window, 'A')) << "the untaken key did not arrive";
    EXPECT_EQ(window.Presses(VK_F13), 0) << "the taken key reached the window";
    const auto f13 = decider_.SeenOf(VK_F13);
    ASSERT_EQ(f13.size(), 2u);
    EXPECT_FALSE(f13[0].Event.Up);
    EXPECT_TRUE(f13[1].Event.Up);
    EXPECT_FALSE(f13[0].Event.OwnKey) << "a keyboard's key taken for the program's own";
    EXPECT_NE(f13[0].Event.ScanCode, 0);
    EXPECT_EQ(f13[0].Front, remote::KeyForegroundPort::Front::OwnWindow);

    // The Receiver window is told apart from the program's other windows.
    hook_.Foreground().SetReceiverWindow(window.Handle());
    XServerKeys("key F13 b");
    ASSERT_TRUE(Arrived(window, 'B'));
    EXPECT_EQ(window.Presses(VK_F13), 0);
    EXPECT_EQ(decider_.SeenOf(VK_F13).back().Front, remote::KeyForegroundPort::Front::ReceiverWindow);
}

TEST_F(KeyboardHookTest, AClientThatThrowsPassesTheKeyAndTheHookGoesOn) {
    KeyWindow& window = KeyWindow::InFront();
    ASSERT_TRUE(hook_.Start());
    decider_.ThrowFor(VK_F13);
    XServerKeys("key F13 a");
    ASSERT_TRUE(Arrived(window, 'A'));
    EXPECT_TRUE(Arrived(window, VK_F13)) << "a throw kept the key";
    decider_.ThrowFor(-1);
    XServerKeys("key F13 b");
    ASSERT_TRUE(Arrived(window, 'B'));
    EXPECT_EQ(window.Presses(VK_F13), 1) << "the hook stopped deciding after a throw";
}

TEST_F(KeyboardHookTest, OnceStoppedEveryKeyPasses) {
    KeyWindow& window = KeyWindow::InFront();
    PassingClient other;
    ASSERT_TRUE(hook_.Start());
    ASSERT_TRUE(base::KeyboardHook::Attach(other));
    XServerKeys("key F13 a");
    ASSERT_TRUE(Arrived(window, 'A'));
    ASSERT_EQ(window.Presses(VK_F13), 0);
    // The way out: every client let go at once.
    base::KeyboardHook::Stop();
    EXPECT_EQ(base::KeyboardHook::ThreadId(), 0u);
    const std::size_t seen = decider_.SeenOf(VK_F13).size();
    XServerKeys("key F13 b");
    ASSERT_TRUE(Arrived(window, 'B'));
    EXPECT_EQ(window.Presses(VK_F13), 1) << "a key was kept after the stop";
    EXPECT_EQ(decider_.SeenOf(VK_F13).size(), seen) << "a client was called after the stop";
}

TEST_F(KeyboardHookTest, TheProgramsOwnKeysAndCharactersComeFlagged) {
    KeyWindow& window = KeyWindow::InFront();
    ASSERT_TRUE(hook_.Start());
    Win32Keyboard keyboard;
    keyboard.SendKeyEvent(VK_F14, 0x65, 0);
    keyboard.SendKeyEvent(VK_F14, 0x65, keys::KeyEventKeyUp);
    keyboard.SendCharacterEvent('x');
    XServerKeys("key F14 a");
    ASSERT_TRUE(Arrived(window, 'A'));
    const auto f14 = decider_.SeenOf(VK_F14);
    ASSERT_EQ(f14.size(), 4u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(f14[i].Event.OwnKey) << i;
    for (std::size_t i = 2; i < 4; ++i) EXPECT_FALSE(f14[i].Event.OwnKey) << i;
    const auto character = decider_.SeenOf(VK_PACKET);
    ASSERT_EQ(character.size(), 2u);
    EXPECT_TRUE(character[0].Event.OwnKey);
    EXPECT_TRUE(character[1].Event.OwnKey);
}

// The watch is called at every key and by the thread's timer, and
// reinstalls through the port: a hook removed keeps nothing, put in again it
// takes the key once more.
TEST_F(KeyboardHookTest, TheWatchIsCalledAndReinstallsThroughThePort) {
    struct Watch : base::KeyHookWatch {
        std::atomic<int> Calls{0};
        std::atomic<int> Checks{0};
        std::atomic<int> Action{0};  // 1: remove the hook, 2: put it in again
        Win32KeyHookPort Port;
        void HookCalled() override { ++Calls; }
        void Check() override {
            ++Checks;
            if (Action == 1) Port.Remove();
            if (Action == 2) Port.Install();
            Action = 0;
        }
    } watch;
    KeyWindow& window = KeyWindow::InFront();
    // After the start, which sets the receiver's own watch.
    ASSERT_TRUE(hook_.Start());
    base::KeyboardHook::SetWatch(&watch);
    struct Unset {
        ~Unset() { base::KeyboardHook::SetWatch(nullptr); }
    } unset;
    XServerKeys("key a");
    ASSERT_TRUE(Arrived(window, 'A'));
    EXPECT_GE(watch.Calls.load(), 1) << "the watch was not told of the call";
    EXPECT_NE(watch.Port.LastInputTime(), 0u);

    watch.Action = 1;
    ASSERT_TRUE(WaitFor([&] { return watch.Action == 0; }, 5000)) << "the timer never checked";
    XServerKeys("key F13 b");
    ASSERT_TRUE(Arrived(window, 'B'));
    EXPECT_EQ(window.Presses(VK_F13), 1) << "a removed hook kept a key";

    watch.Action = 2;
    ASSERT_TRUE(WaitFor([&] { return watch.Action == 0; }, 5000));
    XServerKeys("key F13 c");
    ASSERT_TRUE(Arrived(window, 'C'));
    EXPECT_EQ(window.Presses(VK_F13), 1) << "the hook put in again did not take the key";
}

// What the hook thread reads of the window in front, for a window of this
// process and of another: whose it is, its caption in ANSI, cut to 79
// characters, without a message sent to it, and its program file.
TEST(KeyForeground, TellsWhoseWindowIsInFrontAndItsCaption) {
    // 0xE9 is e with an acute accent in the tests' code page 1252.
    const std::string caption = "Caf\xE9 " + std::string(90, 'x');
    Win32KeyForeground front;
    KeyWindow& own = KeyWindow::InFront();
    SetWindowTextA(own.Handle(), caption.c_str());
    EXPECT_EQ(front.WhatIsInFront(), remote::KeyForegroundPort::Front::OwnWindow);
    EXPECT_EQ(std::string(front.Caption()), caption.substr(0, 79));
    EXPECT_EQ(std::string(front.ProgramName()), "platform_tests.exe");
    front.SetReceiverWindow(own.Handle());
    EXPECT_EQ(front.WhatIsInFront(), remote::KeyForegroundPort::Front::ReceiverWindow);

    char folder[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, folder, MAX_PATH);
    std::string program(folder);
    program = program.substr(0, program.find_last_of('\\') + 1) + "target_app.exe";
    std::string commandLine = "target_app.exe Another program's window";
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    HWND other = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        other = FindWindowA("TelvoTargetApp", nullptr);
        return other && GetForegroundWindow() == other;
    })) << "the other program's window is not in front";
    EXPECT_EQ(front.WhatIsInFront(), remote::KeyForegroundPort::Front::Other);
    EXPECT_EQ(front.Caption(), "Another program's window");
    EXPECT_EQ(std::string(front.ProgramName()), "target_app.exe");
    if (other) PostMessageA(other, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

TEST(KeyPressSink, HandsPressesAndLearnedKeysToItsThreadInOrder) {
    std::vector<std::string> got;
    const DWORD self = GetCurrentThreadId();
    bool elsewhere = false;
    Win32KeyPressSink sink(
        [&](remote::ButtonIndex button) {
            elsewhere |= GetCurrentThreadId() != self;
            got.push_back("pressed " + std::to_string(button));
        },
        [&](remote::PhysicalKey key) {
            elsewhere |= GetCurrentThreadId() != self;
            got.push_back("learned " + std::to_string(key.VirtualKey) + (key.Extended ? " extended" : ""));
        });
    std::thread([&] {
        sink.Pressed(21);
        sink.Learned(remote::PhysicalKey{VK_F13, false});
        sink.Pressed(0);
        sink.Learned(remote::PhysicalKey{VK_HOME, true});
    }).join();
    EXPECT_TRUE(got.empty()) << "called on the hook's thread";
    EXPECT_TRUE(PumpUntil([&] { return got.size() == 4; }));
    EXPECT_EQ(got, (std::vector<std::string>{"pressed 21", "learned 124", "pressed 0", "learned 36 extended"}));
    EXPECT_FALSE(elsewhere);
}
