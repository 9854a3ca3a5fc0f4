// comctl32: the subclassing of system controls, the tooltips and the
// up-down control. Loaded from the system folder by its full path when the
// first control needs it, never imported: a program that shows no window (the
// tray program at its start) does not load it at all.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace telvo::base::CommonControls {

// Loads comctl32 and registers its window classes (tooltips, up-down) the
// first time; throws std::system_error when it cannot. Every call below
// loads it first.
void Load();

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace telvo::base::CommonControls
