#include "ui/widgets/OpenDialog.h"

#include <windows.h>

#include <commdlg.h>

#include <vector>

#include "base/SystemLibrary.h"

namespace telvo::widgets {

namespace {

using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);

// The system's comdlg32.dll, loaded when a file dialog is first opened rather
// than with the program: most runs never open one, and the library brings the
// print spooler's libraries along. Taken by its full path from the system
// folder, and kept loaded.
GetOpenFileNameFunction GetOpenFileNameEntry() {
    static const GetOpenFileNameFunction entry = base::RequireEntry<GetOpenFileNameFunction>(
        base::RequireSystemLibrary("comdlg32.dll"), "GetOpenFileNameA");
    return entry;
}

}  // namespace

std::string OpenDialog::FilterText() const {
    std::string text;
    for (const FileFilter& filter : Filters) {
        text += filter.Name;
        text += '\0';
        text += filter.Mask;
        text += '\0';
    }
    text += '\0';
    return text;
}

bool OpenDialog::Execute(HWND owner) {
    // Room for long paths: the dialog fails rather than cut a name short.
    std::vector<char> file(32768, '\0');
    FileName.copy(file.data(), file.size() - 1);
    const std::string filters = FilterText();

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(FilterIndex);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
    // The current folder stays as it was: the program does not depend on it.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameEntry()(&dialog)) return false;
    FileName = file.data();
    return true;
}

}  // namespace telvo::widgets
