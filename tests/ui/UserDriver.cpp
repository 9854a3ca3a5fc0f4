/*
 * Plays a scripted user against windows that run on the test's main thread. Play starts the script
 * on a second thread, which sends mouse and key events through SendInput, while the first thread
 * runs a modal loop or pumps messages. Input sent this way is followed by Settle, which asks the
 * windows' thread through UiThread whether messages are still waiting, so that thread has to keep
 * handling messages until the script and its ending are done. A wait that runs out throws
 * ScriptFailure, which Play catches on the player's thread and reports after joining it.
 */
#include "UserDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <vector>

#include "support/Waits.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/MessageLoop.h"

using namespace telvo::widgets;

namespace {

// From the range that Windows leaves to applications, so no system message has this number. Its
// lParam points to the function to run.
constexpr UINT CallMessage = WM_APP + 1;

LRESULT CALLBACK CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The function object belongs to the caller of UiThread::Call. The pointer stays good here
    // because SendMessageA holds that caller until this procedure returns.
    if (message == CallMessage) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void SendKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    // These keys share their scan codes with the numeric keypad; the flag tells them apart.
    // Without it Home, for example, would look like the keypad's 7 key.
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_INSERT:
    case VK_DELETE:
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        break;
    default:
        break;
    }
    if (up) input.ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

}  // namespace

// Has to run on the windows' thread: the id is taken from the current thread, and a window's
// messages go to the thread that created it.
UiThread::UiThread() : threadId_(GetCurrentThreadId()) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = CallWindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TestUiThreadCall";
    // The class stays registered when a UiThread goes, and Play makes a new one for each run. A
    // later registration fails, and the window is made from the class already there.
    RegisterClassA(&windowClass);
    // A message-only window is not shown and EnumWindows skips it, so FindVisibleWindow cannot
    // take it for a window under test.
    window_ = CreateWindowExA(0, "TestUiThreadCall", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
}

// Windows lets only the creating thread destroy a window, so the object must end on the thread it
// was made on.
UiThread::~UiThread() { DestroyWindow(window_); }

// SendMessageA blocks until the windows' thread has run the function, which may therefore capture
// the caller's locals by reference. The other side of the bargain is that the windows' thread must
// be handling messages, or the caller waits on.
void UiThread::Call(const std::function<void()>& function) const {
    if (GetCurrentThreadId() == threadId_) {
        function();
        return;
    }
    SendMessageA(window_, CallMessage, 0, reinterpret_cast<LPARAM>(&function));
}

POINT User::ClientToScreenPoint(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

void User::SendMouse(DWORD flags, int x, int y, DWORD data) const {
    // Absolute coordinates go from 0 to 65535 across the screen.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Half the width is added so that the division rounds to the nearest value. At a width of
    // 1920, x = 960 gives (62914560 + 960) / 1920 = 32768, the middle of the range. The product is
    // taken in 64 bits because it would overflow 32 from x = 32768 on.
    input.mi.dx = static_cast<LONG>((static_cast<long long>(x) * 65536 + width / 2) / width);
    input.mi.dy = static_cast<LONG>((static_cast<long long>(y) * 65536 + height / 2) / height);
    input.mi.mouseData = data;
    // Button and wheel events carry the position too, so they land at x, y wherever the pointer
    // was. With flags of 0 the event is a plain move.
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
}

void User::MoveTo(int x, int y) const {
    SendMouse(0, x, y);
    // The window takes in the move, and any hover effect of it, before a button goes down.
    Settle();
}

void User::KeepApartFrom(LastClick& last, int x, int y) {
    // Unsigned subtraction gives the right interval even when the tick count has wrapped round to
    // 0 in between.
    const DWORD sinceLast = GetTickCount() - last.time;
    // The metrics are the full size of the double-click area, which is centred on the first click.
    // Comparing the distance with the full size instead of half of it errs on the side of waiting.
    const bool samePlace = std::abs(x - last.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                      std::abs(y - last.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
    // With a double-click time of 500 ms and 120 ms gone, this sleeps 381 ms, one more than the
    // time that is left.
    if (samePlace && sinceLast <= GetDoubleClickTime()) Sleep(GetDoubleClickTime() - sinceLast + 1);
    // The time is provisional: the callers set it again once the button has gone up, so that the
    // next wait counts from the end of the click.
    last = LastClick{GetTickCount(), POINT{x, y}};
}

void User::Clicks(int x, int y, int count) const {
    KeepApartFrom(lastLeftClick_, x, y);
    MoveTo(x, y);
    // No Settle between the clicks: a slow window could otherwise stretch them past the
    // double-click time and turn a double click into two single ones.
    for (int click = 0; click < count; ++click) {
        SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
        SendMouse(MOUSEEVENTF_LEFTUP, x, y);
    }
    lastLeftClick_.time = GetTickCount();
    Settle();
}

void User::Click(int x, int y) const { Clicks(x, y, 1); }

void User::DoubleClick(int x, int y) const { Clicks(x, y, 2); }

void User::RightClick(int x, int y) const {
    // A second right click there would be a double click: the tray icon
    // would get no WM_RBUTTONDOWN.
    KeepApartFrom(lastRightClick_, x, y);
    MoveTo(x, y);
    SendMouse(MOUSEEVENTF_RIGHTDOWN, x, y);
    SendMouse(MOUSEEVENTF_RIGHTUP, x, y);
    lastRightClick_.time = GetTickCount();
    Settle();
}

void User::Drag(int fromX, int fromY, int toX, int toY, const std::function<bool()>& arrived) const {
    MoveTo(fromX, fromY);
    SendMouse(MOUSEEVENTF_LEFTDOWN, fromX, fromY);
    // The window must have handled the press, and captured the mouse if it does so, before the
    // first move.
    Settle();
    // In steps, each taken in before the next, as a hand moves.
    const int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        // Each point is worked out from the start, so rounding does not add up. For a distance of
        // -300 the first step is at -37 and the eighth exactly at -300.
        SendMouse(0, fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps);
        Settle();
    }
    // The button is still down during this wait, for windows that follow the mouse with a delay.
    if (arrived) WaitUntil(arrived, "the end of the drag");
    SendMouse(MOUSEEVENTF_LEFTUP, toX, toY);
    Settle();
}

void User::Wheel(int x, int y, int notches) const {
    MoveTo(x, y);
    // A negative count turns the wheel towards the user. The cast keeps the bits, so -1 notch
    // becomes 0xFFFFFF88, which is read back as -120.
    SendMouse(MOUSEEVENTF_WHEEL, x, y, static_cast<DWORD>(notches * WHEEL_DELTA));
    Settle();
}

void User::ClickOn(HWND window, int x, int y) const {
    RECT client{};
    GetClientRect(window, &client);
    // A client area starts at 0,0, so half its right and bottom edges is the middle. Each
    // coordinate is replaced on its own: x = 5 with y = -1 clicks at 5 and half the height.
    if (x < 0) x = client.right / 2;
    if (y < 0) y = client.bottom / 2;
    const POINT point = ClientToScreenPoint(window, x, y);
    Click(point.x, point.y);
}

void User::DoubleClickOn(HWND window, int x, int y) const {
    const POINT point = ClientToScreenPoint(window, x, y);
    DoubleClick(point.x, point.y);
}

void User::Press(WORD key, bool shift, bool control, bool alt) const {
    if (shift) SendKey(VK_SHIFT, false);
    if (control) SendKey(VK_CONTROL, false);
    if (alt) SendKey(VK_MENU, false);
    SendKey(key, false);
    SendKey(key, true);
    // The modifiers go up in the reverse order, after the key itself, so the key's down and up
    // both arrive with them held.
    if (alt) SendKey(VK_MENU, true);
    if (control) SendKey(VK_CONTROL, true);
    if (shift) SendKey(VK_SHIFT, true);
    Settle();
}

// Sends characters instead of keys, so the keyboard layout does not matter. Each byte becomes two
// events: "ab" gives a down, a up, b down, b up. They go in one SendInput call, so no other input
// can come between them.
void User::Type(const std::string& text) const {
    std::vector<INPUT> input(text.size() * 2);
    for (size_t i = 0; i < input.size(); ++i) {
        input[i].type = INPUT_KEYBOARD;
        // For KEYEVENTF_UNICODE this field holds a UTF-16 unit. Going through unsigned char keeps
        // a byte such as 0xE9 at U+00E9 instead of extending its sign to 0xFFE9.
        input[i].ki.wScan = static_cast<unsigned char>(text[i / 2]);
        input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i % 2 ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    Settle();
}

void User::XServerKeys(const std::string& xdotoolArguments) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string command = "xdotool " + xdotoolArguments;
    // CreateProcessA takes the command line as a non-const, null-terminated buffer, hence the
    // copy.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    // Wine maps drive Z: to the root of the Unix file system.
    if (!CreateProcessA("Z:\\usr\\bin\\xdotool", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        throw ScriptFailure("xdotool did not start");
    }
    // Closing the handles only gives up this process's hold on them; xdotool runs on.
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
}

void User::WaitUntil(const std::function<bool()>& condition, const std::string& what, int milliseconds) const {
    // The text of what completes the message, so it should read as a noun phrase, like "the form
    // to show". The exception ends the script, since Play catches it outside the script's call.
    if (!WaitFor(condition, static_cast<DWORD>(milliseconds))) throw ScriptFailure("timed out waiting for " + what);
}

void User::Settle() const {
    // A call through the windows' thread returns only between two messages.
    WaitUntil([this] { return !ui_.Get<bool>(InputOrPostedMessagesWaiting); }, "the windows to take the input");
}

HWND User::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetFocus would see only the focus of the calling thread, which here is the player's. If this
    // call fails, info stays zeroed and the result is null.
    GetGUIThreadInfo(ui_.ThreadId(), &info);
    return info.hwndFocus;
}

namespace {
// Carries the criteria into the EnumWindows callback and the result out of it.
struct WindowSearch {
    const char* className;
    const char* caption;
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // TRUE goes on to the next window; FALSE, after a match, ends the enumeration at the first
    // one.
    if (process != search->processId || !IsWindowVisible(window)) return TRUE;
    if (search->className && ClassName(window) != search->className) return TRUE;
    if (search->caption && WindowText(window) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}
}  // namespace

HWND User::FindVisibleWindow(const char* className, const char* caption, DWORD processId) {
    WindowSearch search{className, caption, processId, nullptr};
    // The return value is no use here: EnumWindows returns FALSE also when the callback stops it
    // after a match.
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND User::WaitForFileDialog() const {
    HWND dialog = nullptr;
    // #32770 is the system's class for dialogs, message boxes included, so a message box of this
    // process would match too.
    WaitUntil([&] { return (dialog = FindVisibleWindow("#32770", nullptr)) != nullptr; }, "the file dialog", 10000);
    if (!WaitForForeground(dialog)) throw ScriptFailure("the file dialog did not come to the front");
    // It fills its list from messages it posts itself.
    Settle();
    return dialog;
}

void User::ConfirmFile(HWND dialog, const std::string& path) const {
    HWND name = FileNameField(dialog);
    if (!name) throw ScriptFailure("no file name field in the file dialog");
    ClickOn(name);
    // Whatever the field shows is replaced.
    Press(VK_HOME);
    // Shift+End selects from the start, where Home put the caret, to the end; the first typed
    // character then replaces the selection.
    Press(VK_END, true);
    Type(path);
    Press(VK_RETURN);
    // A dialog may be hidden before it is destroyed; either counts as closed.
    WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, "the file dialog to close");
}

namespace {

// What the screen showed when a script failed, for the test's log.
void ScreenshotOfFailure() {
    // Null when no test is running, and then there is no name to file the picture under.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test) Screenshot(std::string("failed-") + test->test_suite_name() + "-" + test->name());
}

// Closes whatever the script left open: file dialogs and message boxes
// first, then the form. Only posts: the windows' thread may be busy.
void CloseLeftovers(Form& form) {
    // Closing one dialog may uncover or raise another, so the search starts afresh each time. The
    // limit of five keeps a dialog that refuses to close from holding up the run for good.
    for (int attempt = 0; attempt < 5; ++attempt) {
        HWND dialog = User::FindVisibleWindow("#32770", nullptr);
        if (!dialog) break;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        WaitFor([&] { return !IsWindowVisible(dialog); }, 2000);
    }
    // WM_CLOSE goes through the form's own handling, which is what can make ShowModal return.
    if (IsWindowVisible(form.Handle())) PostMessageA(form.Handle(), WM_CLOSE, 0, 0);
}

// Handles the windows' messages until the player is done: it may still call
// into this thread.
void PumpWhilePlaying(const std::atomic<bool>& done) {
    // A WM_QUIT taken from the queue is held back instead of ending the loop, because the player
    // may still be waiting for an answer. It is posted again at the end.
    bool quit = false;
    WPARAM exitCode = 0;
    while (!done) {
        MSG message;
        // PeekMessageA also delivers messages sent from other threads, which is how UiThread::Call
        // is served here.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                exitCode = message.wParam;
            } else {
                MessageLoop::DispatchOne(message);
            }
        } else {
            // Setting done wakes nobody, so the wait is cut to 20 ms to look at it again. Input
            // and messages end the wait sooner.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    // A quit message belongs to the test.
    if (quit) PostQuitMessage(static_cast<int>(exitCode));
}

// Screenshots of failures of an earlier run would mislead.
class ForgetOldFailures : public ::testing::Environment {
public:
    // GoogleTest runs this once before the first test. With UI_SCREENSHOTS unset or empty there is
    // nothing to clear.
    void SetUp() override {
        const char* folder = std::getenv("UI_SCREENSHOTS");
        if (!folder || !*folder) return;
        std::string pattern = std::string("Z:") + folder + "/failed-*.png";
        for (char& c : pattern) {
            if (c == '/') c = '\\';
        }
        // FindFirstFileA reports bare file names, so the folder is kept with its last backslash:
        // Z:\tmp\shots\failed-*.png gives Z:\tmp\shots\.
        const std::string directory = pattern.substr(0, pattern.find_last_of('\\') + 1);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            DeleteFileA((directory + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
};
// Initialising this constant registers the environment before main runs. GoogleTest owns the
// object and deletes it.
const ::testing::Environment* const forgetOldFailures = ::testing::AddGlobalTestEnvironment(new ForgetOldFailures);

}  // namespace

namespace {

// Plays script on a second thread while this one runs showing (a modal
// loop, or nothing) and then handles messages until the player is done.
// ending runs on the player's thread after the script, with its failure.
void Play(const std::function<void(User&)>& script, const std::function<void(std::string&)>& ending,
          const std::function<void()>& showing) {
    UiThread ui;
    // Needs no lock: only the player uses it until the join, and this thread reads it after.
    std::string failure;
    std::atomic<bool> done{false};
    std::thread player([&] {
        User user(ui);
        try {
            user.Settle();
            script(user);
        } catch (const std::exception& error) {
            failure = error.what();
            // Taken before ending runs, which may close the windows that the picture should show.
            ScreenshotOfFailure();
        }
        ending(failure);
        // Set last, because ending may still call into the windows' thread and needs it pumping
        // until then.
        done = true;
    });
    showing();
    PumpWhilePlaying(done);
    player.join();
    EXPECT_EQ(failure, "");
}

}  // namespace

int RunModal(Form& form, const std::function<void(User&)>& script) {
    int result = ModalResultNone;
    Play(
        [&](User& user) {
            // Being visible is not enough: keys sent before a control has the focus would go
            // nowhere.
            user.WaitUntil([&] { return IsWindowVisible(form.Handle()) && user.Focus() != nullptr; },
                           "the form to show");
            user.Settle();
            script(user);
        },
        [&](std::string& failure) {
            // The script's last step closes the form.
            if (WaitFor([&] { return !IsWindowVisible(form.Handle()); }, 2000)) return;
            // A failure of the script itself is kept, since the open form is most likely its
            // consequence.
            if (failure.empty()) failure = "the script left the form open";
            // ShowModal holds the main thread until the form closes, so without this Play would
            // not get to its join.
            CloseLeftovers(form);
        },
        [&] { result = form.ShowModal(); });
    return result;
}

void RunWhileShown(const std::function<void(User&)>& script) {
    // With nothing to show, Play goes straight to PumpWhilePlaying.
    Play(script, [](std::string&) {}, [] {});
}

void Screenshot(const std::string& name, std::initializer_list<HWND> windows) {
    const char* folder = std::getenv("UI_SCREENSHOTS");
    if (!folder || !*folder) return;
    const std::string unixFolder = folder;
    std::string windowsFolder = "Z:" + unixFolder;
    for (char& c : windowsFolder) {
        if (c == '/') c = '\\';
    }
    CreateDirectoryA(windowsFolder.c_str(), nullptr);
    const std::string target = windowsFolder + "\\" + name + ".png";
    // The wait below looks only for the file's existence, so a picture of the same name from
    // before would end it at once.
    DeleteFileA(target.c_str());
    // ImageMagick's import, a Unix program that Wine starts directly; the
    // file is renamed into place when it is complete.
    std::string command = "/bin/sh -c \"import -window root '" + unixFolder + "/" + name + ".part.png' && mv '" +
                          unixFolder + "/" + name + ".part.png' '" + unixFolder + "/" + name + ".png'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "could not start import for the screenshot " << name;
        return;
    }
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    WaitFor([&] { return GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
    EXPECT_NE(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES) << "no screenshot " << target;

    const std::string cropFile = windowsFolder + "\\" + name + ".crop";
    // Removed even when no windows are given, so that an old crop cannot be applied to the new
    // picture.
    DeleteFileA(cropFile.c_str());
    RECT around{};
    for (HWND window : windows) {
        RECT bounds{};
        // UnionRect ignores an empty rectangle, so starting from zeros does not pull in the
        // screen's corner. Windows that no longer exist are passed over.
        if (GetWindowRect(window, &bounds)) UnionRect(&around, &around, &bounds);
    }
    if (IsRectEmpty(&around)) return;
    // A rectangle from 100,50 to 500,350 gives "400x300+100+50".
    const std::string geometry = std::to_string(around.right - around.left) + "x" +
                                 std::to_string(around.bottom - around.top) + "+" + std::to_string(around.left) +
                                 "+" + std::to_string(around.top) + "\n";
    HANDLE file = CreateFileA(cropFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot write " << cropFile;
    DWORD written = 0;
    WriteFile(file, geometry.data(), static_cast<DWORD>(geometry.size()), &written, nullptr);
    CloseHandle(file);
}

// Depth first: everything below one child is searched before its next sibling. Returns null when
// nothing matches.
HWND FindDescendant(HWND parent, const char* className) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == className) return child;
        if (HWND found = FindDescendant(child, className)) return found;
    }
    return nullptr;
}

HWND FileNameField(HWND dialog) {
    // An edit inside the combo box cmb13 (0x47c), or the edit edt1 (0x480).
    if (HWND combo = GetDlgItem(dialog, 0x47c)) {
        // The control with this id may be the edit itself instead of a combo box around one.
        if (ClassName(combo) == "Edit") return combo;
        if (HWND edit = FindDescendant(combo, "Edit")) return edit;
    }
    return GetDlgItem(dialog, 0x480);
}

std::string WindowText(HWND window) {
    char buffer[1024];
    const int length = GetWindowTextA(window, buffer, sizeof buffer);
    // A length of 0, for no text or a failed call, gives an empty string without reading the
    // buffer. Longer texts are cut at 1023 characters.
    return std::string(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

std::string ClassName(HWND window) {
    char buffer[256];
    const int length = GetClassNameA(window, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

POINT CloseButtonPoint(HWND window) {
    // The middle of the points that the frame calls the Close button: its
    // edge may fall outside after the rounding of absolute mouse positions.
    RECT frame{};
    GetWindowRect(window, &frame);
    // Starts inside out, so the first hit sets all four edges and later ones widen them. Without a
    // hit, left stays greater than right, which the check after the loops relies on.
    RECT button{frame.right, frame.bottom, frame.left, frame.top};
    // Tries every second pixel in the top 40 rows and the rightmost 60 columns of the frame.
    for (int y = frame.top; y < frame.top + 40; y += 2) {
        for (int x = frame.right - 1; x > frame.right - 60; x -= 2) {
            DWORD_PTR hit = 0;
            // The window may belong to another process, so the question has a time limit. If it
            // gets no answer, hit stays 0 and the point does not count.
            SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &hit);
            if (hit != HTCLOSE) continue;
            button = RECT{std::min<LONG>(button.left, x), std::min<LONG>(button.top, y), std::max<LONG>(button.right, x),
                          std::max<LONG>(button.bottom, y)};
        }
    }
    if (button.left > button.right) throw ScriptFailure("no Close button on the caption");
    return POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
}

void ClickCloseButton(const User& user, HWND window) {
    const POINT point = CloseButtonPoint(window);
    user.Click(point.x, point.y);
}

namespace {

// A caption as it reads, without the "&" marks of access keys.
std::string WithoutAccessKeys(std::string caption) {
    std::string plain;
    for (size_t i = 0; i < caption.size(); ++i) {
        // Skips the mark and copies what follows: "&Yes" becomes "Yes" and "Save && Close" becomes
        // "Save & Close". An "&" at the very end is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}

}  // namespace

ErrorBox ReadAndCloseErrorBox(const User& user, DWORD processId, const std::string& buttonCaption) {
    HWND box = nullptr;
    user.WaitUntil([&] { return (box = User::FindVisibleWindow("#32770", nullptr, processId)) != nullptr; },
                   "the error box");
    // Filled before it shows; its thread takes clicks once it answers.
    RoundTrip(box);
    // Everything is read before the click, since the box and its children are gone afterwards.
    ErrorBox seen{WindowText(box), "", false};
    const HICON errorIcon = LoadIcon(nullptr, IDI_ERROR);
    HWND button = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string className = ClassName(child);
        // The loop does not stop at a match, so with no caption given the last button among the
        // children is clicked.
        if (className == "Button" && (buttonCaption.empty() || WithoutAccessKeys(WindowText(child)) == buttonCaption)) {
            button = child;
        }
        if (className != "Static") continue;
        // The system hands out one shared handle for this icon within a process, so comparing
        // handles is enough. A static without an icon answers 0.
        if (reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) == errorIcon) seen.errorIcon = true;
        const std::string text = WindowText(child);
        // The icon's static has no text and must not overwrite the message; of several texts the
        // last one stays.
        if (!text.empty()) seen.text = text;
    }
    if (!button) throw ScriptFailure("no button " + buttonCaption + " in the error box");
    user.ClickOn(button);
    user.WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, "the error box to close");
    return seen;
}
