#include "win32/SingleInstance.h"

namespace telvo::win32 {

namespace {

// Window handles fit 32 bits on every Windows (64-bit Windows sign-extends
// them), so 32-bit and 64-bit builds share one value.
LONG ToStored(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }
HWND FromStored(LONG stored) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(stored)); }

constexpr int WindowSlot = 0, ProcessSlot = 1, GivenUpSlot = 2, BlockSlots = 3;

// A first start writes its process a moment after it took the name; a holder
// that has not written one by then is no start of this program.
constexpr DWORD ProcessAnnouncementWait = 5000;

LONG Read(volatile LONG* slot) { return InterlockedCompareExchange(slot, 0, 0); }

LONG ThisProcess() { return static_cast<LONG>(GetCurrentProcessId()); }

// False only when the process is known to have ended.
bool ProcessRuns(DWORD processId) {
    const base::KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    return WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

// Whether the process ended within the time given. One that cannot be
// opened but exists is not waited for: nothing would tell of its end.
bool WaitForEnd(DWORD processId, DWORD milliseconds) {
    const base::KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    return WaitForSingleObject(process.Get(), milliseconds) == WAIT_OBJECT_0;
}

}  // namespace

SingleInstance::SingleInstance(const char* name) {
    mapping_.Reset(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, BlockSlots * sizeof(LONG), name));
    // Without the block (out of resources) each start runs on its own, as
    // before: better than refusing to start.
    if (!mapping_) return;
    first_ = GetLastError() != ERROR_ALREADY_EXISTS;
    // The whole block as the holder made it: a block of an older build, made
    // shorter, reads as zero beyond its end (the page is zero).
    block_ = static_cast<volatile LONG*>(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (first_ && block_) InterlockedExchange(&block_[ProcessSlot], ThisProcess());
}

SingleInstance::~SingleInstance() {
    if (block_) {
        // The process stays written: a later start that holds the block now
        // takes it once this process has ended.
        GiveUp();
        UnmapViewOfFile(const_cast<LONG*>(block_));
    }
}

void SingleInstance::SetMainWindow(HWND window) {
    if (first_ && block_ && !givenUp_) InterlockedExchange(&block_[WindowSlot], ToStored(window));
}

void SingleInstance::GiveUp() {
    if (!first_ || !block_ || givenUp_) return;
    givenUp_ = true;
    // In this order: a later start that still read the window is answered
    // EndingMainWindowAnswer and then finds the block given up.
    InterlockedExchange(&block_[GivenUpSlot], ThisProcess());
    InterlockedExchange(&block_[WindowSlot], 0);
}

bool SingleInstance::TakeOver(DWORD holder) {
    // Only one of several later starts replaces the process that ended.
    if (InterlockedCompareExchange(&block_[ProcessSlot], ThisProcess(), static_cast<LONG>(holder)) !=
        static_cast<LONG>(holder)) {
        return false;
    }
    InterlockedExchange(&block_[WindowSlot], 0);
    InterlockedExchange(&block_[GivenUpSlot], 0);
    first_ = true;
    return true;
}

LaterStart SingleInstance::ShowFirst(DWORD windowWait, DWORD answerWait, DWORD endWait) {
    if (first_) return LaterStart::NowTheFirst;
    if (!block_) return LaterStart::NoAnswer;
    DWORD start = GetTickCount();
    for (;;) {
        const auto holder = static_cast<DWORD>(Read(&block_[ProcessSlot]));
        // A holder that gave the block up may still run for a while (its
        // window gone or not, its receiver still bound): it is waited for.
        // One that ended without giving it up (ended from Task Manager) has
        // left it free as well.
        const bool givenUp = holder != 0 && static_cast<DWORD>(Read(&block_[GivenUpSlot])) == holder;
        if (givenUp || (holder != 0 && !ProcessRuns(holder))) {
            if (!WaitForEnd(holder, endWait)) return LaterStart::NoAnswer;
            if (TakeOver(holder)) return LaterStart::NowTheFirst;
            // Another later start took it first: it is a start like any.
            start = GetTickCount();
            continue;
        }
        HWND window = FromStored(Read(&block_[WindowSlot]));
        if (window && IsWindow(window)) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // The foreground belongs to this start (the user just started it):
            // it may hand it on.
            AllowSetForegroundWindow(process);
            DWORD_PTR answer = 0;
            if (!SendMessageTimeoutA(window, ShowMainWindowMessage(), 0, 0, SMTO_ABORTIFHUNG, answerWait, &answer))
                return LaterStart::NoAnswer;
            if (answer == static_cast<DWORD_PTR>(ShownMainWindowAnswer)) return LaterStart::Shown;
            // Ending: the block says so by now, and the next turn waits for
            // the process. Anything else is no answer.
            if (answer != static_cast<DWORD_PTR>(EndingMainWindowAnswer)) return LaterStart::NoAnswer;
        }
        const DWORD waited = GetTickCount() - start;
        if (waited >= windowWait) return LaterStart::NoAnswer;
        if (holder == 0 && waited >= ProcessAnnouncementWait) return LaterStart::NoAnswer;
        Sleep(50);
    }
}

UINT ShowMainWindowMessage() {
    static const UINT message = RegisterWindowMessageA("TelvoRemote.ShowMainWindow");
    return message;
}

}  // namespace telvo::win32
