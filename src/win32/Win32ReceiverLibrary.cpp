#include "win32/Win32ReceiverLibrary.h"

namespace {

// GetProcAddress gives a FARPROC; going through a plain function pointer keeps
// GCC's -Wcast-function-type quiet.
template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

bool Win32ReceiverLibrary::LoadReceiverLibrary(const char* name) {
    HMODULE module = LoadLibraryA(name);
    if (!module) return false;
    module_ = module;
    isRemoteDataReady_ = Resolve<QueryFn>(module, "AVER_IsRemoteDataReady");
    getRemoteData_ = Resolve<QueryFn>(module, "AVER_GetRemoteData");
    setRemoteFlag_ = Resolve<FlagFn>(module, "AVER_SetRemoteFlag");
    delay_ = Resolve<DelayFn>(module, "AVER_Delay");
    return true;
}

ReceiverEntryPoints Win32ReceiverLibrary::Resolved() const {
    return {isRemoteDataReady_ != nullptr, getRemoteData_ != nullptr, setRemoteFlag_ != nullptr,
            delay_ != nullptr};
}

std::int32_t Win32ReceiverLibrary::IsRemoteDataReady() {
    return isRemoteDataReady_ ? isRemoteDataReady_() : 0;
}

std::int32_t Win32ReceiverLibrary::GetRemoteData() { return getRemoteData_ ? getRemoteData_() : 0; }

void Win32ReceiverLibrary::SetRemoteFlag(std::int32_t flag) {
    if (setRemoteFlag_) setRemoteFlag_(flag);
}
