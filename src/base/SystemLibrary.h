// Libraries of the system, loaded by their full path from the system folder,
// and their entry points found with their types.
//
// A name alone would be searched for in the program's folder and the current
// directory first, where a planted copy could wait; a path from the system
// folder takes only the system's. The receiver's library is the exception: it
// is searched for as the card's software installs it (Win32ReceiverLibrary).
// The libraries loaded here stay loaded until the process ends.
#pragma once

#include <windows.h>

namespace telvo::base {

// The system's library of that file name ("comctl32.dll"), or null with
// the last error set. A name with a folder in it (a separator, a drive) is
// refused with ERROR_INVALID_NAME: nothing but the system folder is searched.
HMODULE LoadSystemLibrary(const char* fileName);
// As LoadSystemLibrary; throws std::system_error when it cannot.
HMODULE RequireSystemLibrary(const char* fileName);

// A result of GetProcAddress as the function type it is. Going through a
// plain function pointer keeps GCC's -Wcast-function-type quiet; the type
// must carry WINAPI where the function is stdcall (the i686 build).
template <typename Function>
Function FunctionCast(FARPROC found) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The entry point, or null when the module is null or lacks it.
template <typename Function>
Function FindEntry(HMODULE module, const char* name) {
    return module ? FunctionCast<Function>(GetProcAddress(module, name)) : nullptr;
}

// The entry point; throws std::system_error when the module lacks it.
[[noreturn]] void ThrowMissingEntry(const char* name);
template <typename Function>
Function RequireEntry(HMODULE module, const char* name) {
    const Function found = FindEntry<Function>(module, name);
    if (!found) ThrowMissingEntry(name);
    return found;
}

}  // namespace telvo::base
