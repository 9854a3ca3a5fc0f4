#include "win32/Win32ReceiverLibrary.h"

#include <string>

#include "base/Module.h"
#include "base/SystemLibrary.h"

namespace telvo::win32 {

namespace {

// While it lives, the library search skips the current directory: a DLL
// planted in whatever folder remote.exe was started from must not load as the
// receiver. The program's folder, the system folders and PATH are still
// searched, as the card's software relies on them. SetDllDirectoryA names
// the program's folder (searched first anyway) rather than "", since Wine 8
// takes "" for no setting and keeps the current directory. The setting is
// the process's and child processes inherit it, so it is undone at once.
class CurrentDirectoryOutOfSearch {
public:
    CurrentDirectoryOutOfSearch() {
        std::string folder = base::ExecutableFolder();
        if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
        set_ = !folder.empty() && SetDllDirectoryA(folder.c_str());
    }
    ~CurrentDirectoryOutOfSearch() {
        if (set_) SetDllDirectoryA(nullptr);
    }
    CurrentDirectoryOutOfSearch(const CurrentDirectoryOutOfSearch&) = delete;
    CurrentDirectoryOutOfSearch& operator=(const CurrentDirectoryOutOfSearch&) = delete;

private:
    bool set_ = false;
};

}  // namespace

bool Win32ReceiverLibrary::LoadReceiverLibrary(const char* name) {
    HMODULE module = nullptr;
    {
        CurrentDirectoryOutOfSearch search;
        module = LoadLibraryA(name);
    }
    if (!module) return false;
    module_ = module;
    isRemoteDataReady_ = base::FindEntry<QueryFn>(module, "AVER_IsRemoteDataReady");
    getRemoteData_ = base::FindEntry<QueryFn>(module, "AVER_GetRemoteData");
    setRemoteFlag_ = base::FindEntry<FlagFn>(module, "AVER_SetRemoteFlag");
    // Resolved as the library's description lists it, and never called.
    delay_ = base::FindEntry<DelayFn>(module, "AVER_Delay");
    return true;
}

remote::ReceiverEntryPoints Win32ReceiverLibrary::Resolved() const {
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

}  // namespace telvo::win32
