#include "win32/SingleInstance.h"

namespace telvo::win32 {

namespace {

// Window handles fit 32 bits on every Windows (64-bit Windows sign-extends
// them), so 32-bit and 64-bit builds share one value.
LONG ToStored(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }
HWND FromStored(LONG stored) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(stored)); }

}  // namespace

SingleInstance::SingleInstance(const char* name) {
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG), name);
    // Without the block (out of resources) each start runs on its own, as
    // before: better than refusing to start.
    if (!mapping_) return;
    first_ = GetLastError() != ERROR_ALREADY_EXISTS;
    window_ = static_cast<volatile LONG*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LONG)));
}

SingleInstance::~SingleInstance() {
    if (window_) {
        if (first_) InterlockedExchange(window_, 0);
        UnmapViewOfFile(const_cast<LONG*>(window_));
    }
    if (mapping_) CloseHandle(mapping_);
}

void SingleInstance::SetMainWindow(HWND window) {
    if (first_ && window_) InterlockedExchange(window_, ToStored(window));
}

bool SingleInstance::ShowFirst(DWORD milliseconds) const {
    if (first_ || !window_) return false;
    const DWORD start = GetTickCount();
    for (;;) {
        const HWND window = FromStored(InterlockedCompareExchange(window_, 0, 0));
        if (window && IsWindow(window)) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // The foreground belongs to this start (the user just started
            // it): it may hand it on.
            AllowSetForegroundWindow(process);
            return PostMessageA(window, ShowMainWindowMessage(), 0, 0) != FALSE;
        }
        if (GetTickCount() - start >= milliseconds) return false;
        Sleep(50);
    }
}

UINT ShowMainWindowMessage() {
    static const UINT message = RegisterWindowMessageA("TelvoRemote.ShowMainWindow");
    return message;
}

}  // namespace telvo::win32
