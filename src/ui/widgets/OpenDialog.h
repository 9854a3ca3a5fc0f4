// The system's file-open dialog with named filters.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace telvo::widgets {

struct FileFilter {
    std::string Name;  // what the user sees: "Executables (exe,pif,com)"
    std::string Mask;  // what it lists, masks separated by ";": "*.exe;*.pif;*.com"
};

class OpenDialog {
public:
    std::vector<FileFilter> Filters;
    int FilterIndex = 1;  // the filter selected when the dialog opens, from 1
    std::string InitialDir;
    // The file shown when the dialog opens; after Execute, the full path of
    // the file the user picked or typed (it need not exist).
    std::string FileName;

    // Shows the dialog modally over its owner. True when the user confirmed
    // a file, false when the user cancelled.
    bool Execute(HWND owner);

    // The filter list as the dialog takes it: name and mask, each followed by
    // a zero byte, and a final zero byte.
    std::string FilterText() const;
};

}  // namespace telvo::widgets
