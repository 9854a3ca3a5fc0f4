// COM for the calling thread, as a single-threaded apartment, for as long as
// the object lives. The shell's launch (ShellExecuteA) may hand the work to
// shell extensions that are COM objects, so the UI thread initialises COM
// before anything is launched.
#pragma once

#include <windows.h>

namespace telvo::win32 {

class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // False when the thread already had COM in another mode, or COM could not
    // start: the program goes on without it (most launches need none).
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

}  // namespace telvo::win32
