#include "base/SystemLibrary.h"

#include <string>
#include <string_view>

#include "base/Module.h"

namespace telvo::base {

HMODULE LoadSystemLibrary(const char* fileName) {
    const std::string_view name = fileName ? fileName : "";
    if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos || name == "." || name == "..") {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::string path(folder, length);
    path += '\\';
    path += name;
    return LoadLibraryA(path.c_str());
}

HMODULE RequireSystemLibrary(const char* fileName) {
    HMODULE module = LoadSystemLibrary(fileName);
    if (!module) ThrowLastError((std::string("LoadLibrary ") + (fileName ? fileName : "")).c_str());
    return module;
}

void ThrowMissingEntry(const char* name) { ThrowLastError((std::string("GetProcAddress ") + name).c_str()); }

}  // namespace telvo::base
