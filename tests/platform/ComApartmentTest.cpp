// COM for the UI thread: the apartment is there while the object lives, and a
// thread that already has COM in another mode keeps it unchanged.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <thread>

#include "win32/ComApartment.h"

using namespace telvo::win32;

namespace {

// What a further CoInitializeEx of the given mode says on this thread (and
// undoes whatever it did).
HRESULT ProbeCom(DWORD mode) {
    const HRESULT result = CoInitializeEx(nullptr, mode);
    if (SUCCEEDED(result)) CoUninitialize();
    return result;
}

TEST(ComApartment, SingleThreadedApartmentWhileItLives) {
    std::thread([] {
        {
            ComApartment com;
            EXPECT_TRUE(com.Initialized());
            EXPECT_EQ(ProbeCom(COINIT_APARTMENTTHREADED), S_FALSE);  // already there, same mode
            EXPECT_EQ(ProbeCom(COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        }
        EXPECT_EQ(ProbeCom(COINIT_MULTITHREADED), S_OK) << "COM was left initialised";
    }).join();
}

TEST(ComApartment, AThreadWithComInAnotherModeKeepsIt) {
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            ComApartment com;
            EXPECT_FALSE(com.Initialized());
        }
        // Still the multithreaded apartment: nothing was uninitialised for it.
        EXPECT_EQ(ProbeCom(COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
    }).join();
}

}  // namespace
