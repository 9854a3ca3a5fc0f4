// Port to the tuner card vendor's receiver library. The Win32 adapter loads
// the real DLL; tests use fakes that record every call.
#pragma once

#include <cstdint>

namespace telvo::remote {

// Which of the library's entry points the loaded library exports.
struct ReceiverEntryPoints {
    bool IsRemoteDataReady = false;
    bool GetRemoteData = false;
    bool SetRemoteFlag = false;
    bool Delay = false;  // AVER_Delay: resolved as the library lists it, never called
};

class ReceiverLibraryPort {
public:
    virtual ~ReceiverLibraryPort() = default;

    // Loads the library by name with the system's search for libraries, the
    // current directory left out, and resolves its entry points. False when
    // the library does not load.
    virtual bool LoadReceiverLibrary(const char* name) = 0;
    // The entry points found by the last successful load.
    virtual ReceiverEntryPoints Resolved() const = 0;

    // Calls into the library. Only ever called for a resolved entry point.
    virtual std::int32_t IsRemoteDataReady() = 0;
    virtual std::int32_t GetRemoteData() = 0;
    virtual void SetRemoteFlag(std::int32_t flag) = 0;
};

}  // namespace telvo::remote
