// The receiver library port over LoadLibraryA/GetProcAddress. A bare name is
// searched for in the program's folder, the system folders and PATH, never in
// the current directory. The library stays loaded until the process ends.
#pragma once

#include <windows.h>

#include "remote/ReceiverPort.h"

namespace telvo::win32 {

class Win32ReceiverLibrary : public remote::ReceiverLibraryPort {
public:
    bool LoadReceiverLibrary(const char* name) override;
    remote::ReceiverEntryPoints Resolved() const override;
    std::int32_t IsRemoteDataReady() override;
    std::int32_t GetRemoteData() override;
    void SetRemoteFlag(std::int32_t flag) override;

private:
    using QueryFn = int(WINAPI*)();
    using FlagFn = int(WINAPI*)(int);
    using DelayFn = void(WINAPI*)(int);

    HMODULE module_ = nullptr;
    QueryFn isRemoteDataReady_ = nullptr;
    QueryFn getRemoteData_ = nullptr;
    FlagFn setRemoteFlag_ = nullptr;
    DelayFn delay_ = nullptr;  // resolved, never called
};

}  // namespace telvo::win32
