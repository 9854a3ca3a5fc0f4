#include "win32/ComApartment.h"

#include <objbase.h>

namespace telvo::win32 {

ComApartment::ComApartment() {
    // S_FALSE (COM already there in this mode) counts too: each success is
    // balanced by one CoUninitialize.
    initialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

ComApartment::~ComApartment() {
    if (initialized_) CoUninitialize();
}

}  // namespace telvo::win32
