#include "win32/SingleInstance.h"

namespace telvo::win32 {

namespace {

// Window handles fit 32 bits on every Windows (64-bit Windows sign-extends
// them), so 32-bit and 64-bit builds share one value.
LONG ToStored(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }
HWND FromStored(LONG stored) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(stored)); }

constexpr int WindowSlot = 0, ProcessSlot = 1, BlockSlots = 2;

// A first start writes its process a moment after it took the name; a holder
// that has not written one by then is no start of this program.
constexpr DWORD ProcessAnnouncementWait = 5000;

LONG Read(volatile LONG* slot) { return InterlockedCompareExchange(slot, 0, 0); }

// False only when the process is known to have ended.
bool ProcessRuns(DWORD processId) {
    const base::KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    return WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

SingleInstance::SingleInstance(const char* name) {
    mapping_.Reset(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, BlockSlots * sizeof(LONG), name));
    // Without the block (out of resources) each start runs on its own, as
    // before: better than refusing to start.
    if (!mapping_) return;
    first_ = GetLastError() != ERROR_ALREADY_EXISTS;
    // The whole block as the holder made it: a block of an older build, one
    // slot long, reads as a holder that wrote no process (the page is zero).
    block_ = static_cast<volatile LONG*>(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (first_ && block_) InterlockedExchange(&block_[ProcessSlot], static_cast<LONG>(GetCurrentProcessId()));
}

SingleInstance::~SingleInstance() {
    if (block_) {
        if (first_) {
            InterlockedExchange(&block_[WindowSlot], 0);
            InterlockedExchange(&block_[ProcessSlot], 0);
        }
        UnmapViewOfFile(const_cast<LONG*>(block_));
    }
}

void SingleInstance::SetMainWindow(HWND window) {
    if (first_ && block_) InterlockedExchange(&block_[WindowSlot], ToStored(window));
}

bool SingleInstance::ShowFirst(DWORD windowWait, DWORD answerWait) const {
    if (first_ || !block_) return false;
    const DWORD start = GetTickCount();
    HWND window = nullptr;
    for (;;) {
        window = FromStored(Read(&block_[WindowSlot]));
        if (window && IsWindow(window)) break;
        const DWORD waited = GetTickCount() - start;
        const auto holder = static_cast<DWORD>(Read(&block_[ProcessSlot]));
        if (waited >= windowWait) return false;
        if (holder == 0 ? waited >= ProcessAnnouncementWait : !ProcessRuns(holder)) return false;
        Sleep(50);
    }
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The foreground belongs to this start (the user just started it): it
    // may hand it on.
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, ShowMainWindowMessage(), 0, 0, SMTO_ABORTIFHUNG, answerWait, &answer) != 0 &&
           answer == static_cast<DWORD_PTR>(ShownMainWindowAnswer);
}

UINT ShowMainWindowMessage() {
    static const UINT message = RegisterWindowMessageA("TelvoRemote.ShowMainWindow");
    return message;
}

}  // namespace telvo::win32
