#include "base/CommonControls.h"

#include "base/SystemLibrary.h"

namespace telvo::base::CommonControls {

namespace {

using SetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
using RemoveWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
using DefSubclassProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

struct Entries {
    SetWindowSubclassFn SetWindowSubclass = nullptr;
    RemoveWindowSubclassFn RemoveWindowSubclass = nullptr;
    DefSubclassProcFn DefSubclassProc = nullptr;
};

Entries entries;

const Entries& Loaded() {
    if (!entries.DefSubclassProc) Load();
    return entries;
}

}  // namespace

void Load() {
    if (entries.DefSubclassProc) return;
    // Kept loaded until the process ends: subclassed controls call into it.
    HMODULE module = RequireSystemLibrary("comctl32.dll");
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS};
    RequireEntry<InitCommonControlsExFn>(module, "InitCommonControlsEx")(&classes);
    Entries found;
    found.SetWindowSubclass = RequireEntry<SetWindowSubclassFn>(module, "SetWindowSubclass");
    found.RemoveWindowSubclass = RequireEntry<RemoveWindowSubclassFn>(module, "RemoveWindowSubclass");
    found.DefSubclassProc = RequireEntry<DefSubclassProcFn>(module, "DefSubclassProc");
    entries = found;
}

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
    return Loaded().SetWindowSubclass(window, procedure, id, data);
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
    return Loaded().RemoveWindowSubclass(window, procedure, id);
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Loaded().DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace telvo::base::CommonControls
