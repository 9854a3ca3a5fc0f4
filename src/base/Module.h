// The module that holds this code, and errors of Windows as exceptions.
#pragma once

#include <windows.h>

#include <string>

namespace telvo::base {

// The executable, or the DLL this code is linked into (the receiver test
// double has a copy of its own). Window classes are registered and
// resources loaded there.
HINSTANCE ThisModule();

// Throw std::system_error with the given error, or the thread's last one.
[[noreturn]] void ThrowError(DWORD error, const std::string& what);
[[noreturn]] void ThrowLastError(const char* what);

// The folder of the running executable up to and including its last
// separator, from GetModuleFileNameA; empty when Windows does not tell it.
std::string ExecutableFolder();

}  // namespace telvo::base
