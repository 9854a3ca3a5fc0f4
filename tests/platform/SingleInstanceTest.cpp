// One program per session, as a later start sees the block of the start that
// holds it: a holder that gave it up or ended leaves it to one later start,
// one whose window answers that it ends is waited for, and one that gave it
// up but does not end is waited for only so long.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "win32/SingleInstance.h"

using namespace telvo::win32;

namespace {

const char* const BlockName = "Local\\TelvoTestSingleInstance";

// The block as a holder left it: [0] window, [1] process, [2] the process
// that gave the block up.
class Block {
public:
    Block(LONG window, DWORD process, DWORD givenUp) {
        mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 3 * sizeof(LONG), BlockName);
        if (!mapping_ || GetLastError() == ERROR_ALREADY_EXISTS) throw std::runtime_error("the name is taken");
        slots_ = static_cast<volatile LONG*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        slots_[0] = window;
        slots_[1] = static_cast<LONG>(process);
        slots_[2] = static_cast<LONG>(givenUp);
    }
    ~Block() {
        UnmapViewOfFile(const_cast<LONG*>(slots_));
        CloseHandle(mapping_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    LONG Slot(int slot) const { return slots_[slot]; }
    void Set(int slot, LONG value) { slots_[slot] = value; }

private:
    HANDLE mapping_ = nullptr;
    volatile LONG* slots_ = nullptr;
};

// A process that has ended; its handle is kept so that its id is not given
// to another process meanwhile.
class EndedProcess {
public:
    EndedProcess() {
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string line = std::string("\"") + path + "\" --gtest_list_tests";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        if (!CreateProcessA(path, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
            throw std::runtime_error("cannot start a process");
        WaitForSingleObject(process_.hProcess, 30000);
    }
    ~EndedProcess() {
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    EndedProcess(const EndedProcess&) = delete;
    EndedProcess& operator=(const EndedProcess&) = delete;

    DWORD Id() const { return process_.dwProcessId; }

private:
    PROCESS_INFORMATION process_{};
};

constexpr DWORD ShortWait = 500;

TEST(SingleInstance, AHolderThatGaveTheBlockUpOrEndedLeavesItToTheLaterStart) {
    const EndedProcess ended;
    struct Case {
        const char* name;
        bool givenUp;
    };
    for (const Case& c : {Case{"given up, then ended", true}, Case{"ended without giving it up", false}}) {
        SCOPED_TRACE(c.name);
        // Its window is gone with it: a stale handle stays in the block.
        Block block(0x1234, ended.Id(), c.givenUp ? ended.Id() : 0);
        SingleInstance later(BlockName);
        ASSERT_FALSE(later.First());
        EXPECT_EQ(later.ShowFirst(ShortWait, ShortWait, ShortWait), LaterStart::NowTheFirst);
        EXPECT_TRUE(later.First());
        EXPECT_EQ(block.Slot(1), static_cast<LONG>(GetCurrentProcessId()));
        EXPECT_EQ(block.Slot(0), 0);
        EXPECT_EQ(block.Slot(2), 0);
    }
}

TEST(SingleInstance, AHolderThatGaveTheBlockUpButRunsOnIsWaitedForOnlySoLong) {
    // The holder: this process, which does not end during the test.
    SingleInstance first(BlockName);
    ASSERT_TRUE(first.First());
    first.SetMainWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234)));
    first.GiveUp();
    SingleInstance later(BlockName);
    ASSERT_FALSE(later.First());
    const DWORD start = GetTickCount();
    EXPECT_EQ(later.ShowFirst(ShortWait, ShortWait, ShortWait), LaterStart::NoAnswer);
    EXPECT_GE(GetTickCount() - start, ShortWait) << "not waited for";
    EXPECT_FALSE(later.First());
}

// The holder's window is asked just before the holder gives the block up;
// it answers that the program ends, once it has given it up (and here its
// process has ended at once). The later start waits and takes the block.
Block* AskedBlock = nullptr;
DWORD AskedEndedProcess = 0;
int Asked = 0;

LRESULT CALLBACK AnswerAsAnEndingProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != ShowMainWindowMessage()) return DefWindowProcA(window, message, wParam, lParam);
    ++Asked;
    AskedBlock->Set(1, static_cast<LONG>(AskedEndedProcess));
    AskedBlock->Set(2, static_cast<LONG>(AskedEndedProcess));
    AskedBlock->Set(0, 0);
    return EndingMainWindowAnswer;
}

TEST(SingleInstance, AWindowThatAnswersThatItsProgramEndsIsWaitedFor) {
    const EndedProcess ended;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = AnswerAsAnEndingProgram;
    windowClass.lpszClassName = "TelvoTestEndingProgram";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    Block block(static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)), GetCurrentProcessId(), 0);
    AskedBlock = &block;
    AskedEndedProcess = ended.Id();
    SingleInstance later(BlockName);
    LaterStart outcome = LaterStart::Shown;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread start([&] {
        outcome = later.ShowFirst(ShortWait, 10000, ShortWait);
        SetEvent(done);
    });
    // The window's thread takes messages until the start has its outcome.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    start.join();
    CloseHandle(done);
    DestroyWindow(window);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(outcome, LaterStart::NowTheFirst);
}

TEST(SingleInstance, OfTwoLaterStartsOnlyOneTakesTheBlock) {
    const EndedProcess ended;
    Block block(0, ended.Id(), ended.Id());
    SingleInstance one(BlockName), two(BlockName);
    // The one that does not take it waits for the new holder's window, which
    // never comes: no answer.
    LaterStart first = LaterStart::Shown, second = LaterStart::Shown;
    std::thread other([&] { second = two.ShowFirst(ShortWait, ShortWait, ShortWait); });
    first = one.ShowFirst(ShortWait, ShortWait, ShortWait);
    other.join();
    const std::vector<LaterStart> outcomes{first, second};
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), LaterStart::NowTheFirst), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), LaterStart::NoAnswer), 1);
    EXPECT_NE(one.First(), two.First());
}

}  // namespace
