/*
 * Finds the subclassing functions of comctl32 at run time and forwards calls to them through one
 * shared table. Each wrapper goes through Loaded, which runs Load while the table is still empty;
 * later calls use the stored pointers directly. A failure on the way throws and leaves the table
 * empty, so the next call tries again.
 */
#include "ui/widgets/CommonControls.h"

#include <string>

#include "ui/widgets/Application.h"

namespace telvo::widgets::CommonControls {

namespace {

using SetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
using RemoveWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
using DefSubclassProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

struct Entries {
    SetWindowSubclassFn SetWindowSubclass = nullptr;
    RemoveWindowSubclassFn RemoveWindowSubclass = nullptr;
    // Doubles as the mark that loading is done: Load and Loaded test this pointer alone.
    DefSubclassProcFn DefSubclassProc = nullptr;
};

Entries entries;

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
    FARPROC found = GetProcAddress(module, name);
    if (!found) ThrowLastError(name);
    // The step through a plain function pointer keeps compilers from warning about a cast between
    // unrelated function types.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

const Entries& Loaded() {
    if (!entries.DefSubclassProc) Load();
    return entries;
}

}  // namespace

void Load() {
    if (entries.DefSubclassProc) return;
    // By its full path: the program's folder and the current directory play
    // no part, so no other comctl32.dll is ever taken.
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // On success the length leaves out the terminating null; when the buffer is too small it is
    // the size needed, so MAX_PATH or more means that folder holds no usable path.
    if (length == 0 || length >= MAX_PATH) ThrowLastError("GetSystemDirectory");
    const std::string path = std::string(folder, length) + "\\comctl32.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) ThrowLastError("LoadLibrary comctl32");
    // Kept loaded until the process ends: subclassed controls call into it.
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS};
    Resolve<InitCommonControlsExFn>(module, "InitCommonControlsEx")(&classes);
    // Filled as a local first: if a function is missing, Resolve throws before entries changes, so
    // the table is never half filled.
    Entries found;
    found.SetWindowSubclass = Resolve<SetWindowSubclassFn>(module, "SetWindowSubclass");
    found.RemoveWindowSubclass = Resolve<RemoveWindowSubclassFn>(module, "RemoveWindowSubclass");
    found.DefSubclassProc = Resolve<DefSubclassProcFn>(module, "DefSubclassProc");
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

}  // namespace telvo::widgets::CommonControls
