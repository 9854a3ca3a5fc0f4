// The Windows foundation: the loader of system libraries, the window base's
// exception barrier, the owners of handles.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/Handles.h"
#include "base/MessageWindow.h"
#include "base/Module.h"
#include "base/SystemLibrary.h"

using namespace telvo;

namespace {

TEST(SystemLibrary, RefusesANameWithAFolder) {
    const char* const names[] = {"", "C:\\windows\\system32\\kernel32.dll", "..\\kernel32.dll",
                                 "system32/kernel32.dll", "C:kernel32.dll", "\\\\server\\share\\kernel32.dll"};
    for (const char* name : names) {
        SetLastError(0);
        EXPECT_EQ(base::LoadSystemLibrary(name), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
    }
}

// A library beside the executable and in the current directory is found by
// the ordinary search, never by the system loader.
TEST(SystemLibrary, TakesNothingFromTheProgramsFolderOrTheCurrentDirectory) {
    const std::string name = "telvo-planted-" + std::to_string(GetCurrentProcessId()) + ".dll";
    const std::string source = base::ExecutableFolder() + "..\\avertv32\\full\\avertv32.dll";
    char current[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
    const std::string planted[] = {base::ExecutableFolder() + name, std::string(current) + "\\" + name};
    for (const std::string& path : planted) ASSERT_TRUE(CopyFileA(source.c_str(), path.c_str(), FALSE)) << path;

    HMODULE ordinary = LoadLibraryA(name.c_str());
    EXPECT_NE(ordinary, nullptr) << "the planted library is not where the ordinary search looks";
    if (ordinary) FreeLibrary(ordinary);
    EXPECT_EQ(base::LoadSystemLibrary(name.c_str()), nullptr);
    EXPECT_THROW(base::RequireSystemLibrary(name.c_str()), std::system_error);

    for (const std::string& path : planted) DeleteFileA(path.c_str());
}

TEST(SystemLibrary, FindsEntryPointsWithTheirTypes) {
    HMODULE kernel = base::RequireSystemLibrary("kernel32.dll");
    EXPECT_EQ(kernel, GetModuleHandleA("kernel32.dll"));
    using TickFn = ULONGLONG(WINAPI*)();
    const auto tick = base::RequireEntry<TickFn>(kernel, "GetTickCount64");
    EXPECT_GT(tick(), 0u);
    EXPECT_EQ(base::FindEntry<TickFn>(kernel, "TelvoNoSuchEntry"), nullptr);
    EXPECT_EQ(base::FindEntry<TickFn>(nullptr, "GetTickCount64"), nullptr);
    try {
        base::RequireEntry<TickFn>(kernel, "TelvoNoSuchEntry");
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("TelvoNoSuchEntry"), std::string::npos) << error.what();
    }
}

// A hidden window of our own whose handling of WM_APP throws.
class ThrowingWindow final : public base::MessageWindow {
public:
    ThrowingWindow() { CreateOwn(base::WindowClass{"TelvoTestThrowingWindow"}, 0, "", WS_POPUP, 0, 0, 0, 0, nullptr); }
    std::vector<std::string> Caught;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP) throw std::runtime_error("thrown in the handler");
        if (message == WM_APP + 1) return 42;
        return DefaultHandler(message, wParam, lParam);
    }
    void OnException() noexcept override {
        try {
            throw;
        } catch (const std::exception& error) {
            Caught.push_back(error.what());
        } catch (...) {
            Caught.push_back("unknown");
        }
    }
};

TEST(MessageWindow, AnExceptionEndsAtTheBarrierAndTheWindowGoesOn) {
    ThrowingWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    EXPECT_EQ(base::MessageWindow::FromHandle(window.Handle()), &window);
    // Sent, and posted through the loop's DispatchMessage.
    EXPECT_EQ(SendMessageA(window.Handle(), WM_APP, 0, 0), 0);
    ASSERT_TRUE(PostMessageA(window.Handle(), WM_APP, 0, 0));
    MSG message;
    while (PeekMessageA(&message, window.Handle(), 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(window.Caught, (std::vector<std::string>{"thrown in the handler", "thrown in the handler"}));
    EXPECT_EQ(SendMessageA(window.Handle(), WM_APP + 1, 0, 0), 42);
}

TEST(MessageWindow, DestroyedFromOutsideIsUnbound) {
    ThrowingWindow window;
    HWND handle = window.Handle();
    DestroyWindow(handle);
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_EQ(base::MessageWindow::FromHandle(handle), nullptr);
}

// Records what it closes.
struct RecordingTraits {
    using Handle = int;
    static constexpr Handle Empty = 0;
    std::vector<int>* Closed = nullptr;
    void Close(int handle) const { Closed->push_back(handle); }
};

TEST(Owned, ClosesEachHandleOnce) {
    std::vector<int> closed;
    {
        base::Owned<RecordingTraits> first(1, {&closed});
        first.Reset(2);
        base::Owned<RecordingTraits> second(std::move(first));
        EXPECT_FALSE(first);
        base::Owned<RecordingTraits> third(3, {&closed});
        third = std::move(second);
        EXPECT_EQ(third.Get(), 2);
        base::Owned<RecordingTraits> fourth(4, {&closed});
        EXPECT_EQ(fourth.Release(), 4);
        EXPECT_FALSE(fourth);
    }
    EXPECT_EQ(closed, (std::vector<int>{1, 3, 2}));
}

TEST(Owned, OwnsARealHandle) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    {
        const base::KernelHandle owner(event);
        DWORD flags = 0;
        EXPECT_TRUE(GetHandleInformation(owner.Get(), &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(event, &flags));
}

}  // namespace
