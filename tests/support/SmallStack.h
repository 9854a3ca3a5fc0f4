// Runs a function on a thread of its own with a small stack, so that a deep
// recursion shows as a stack overflow after a few thousand calls instead of
// after millions.
#pragma once

#include <cstddef>
#include <functional>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace small_stack_detail {
#if defined(_WIN32)
inline DWORD WINAPI Run(LPVOID function) {
    (*static_cast<const std::function<void()>*>(function))();
    return 0;
}
#else
inline void* Run(void* function) {
    (*static_cast<const std::function<void()>*>(function))();
    return nullptr;
}
#endif
}  // namespace small_stack_detail

// Returns once the function has run; false when no such thread could be made.
inline bool RunOnSmallStack(std::size_t stackBytes, const std::function<void()>& function) {
    void* argument = const_cast<std::function<void()>*>(&function);
#if defined(_WIN32)
    HANDLE thread = CreateThread(nullptr, stackBytes, small_stack_detail::Run, argument,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
#else
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, small_stack_detail::Run, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
#endif
}
