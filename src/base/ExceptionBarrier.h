// The exception barrier. Every function that Windows calls (window and
// subclass procedures, thread procedures, and what a message loop runs for a
// dialog's keys) runs inside it: the i686 build's DWARF unwinder cannot carry
// an exception through a frame of Windows, so none may leave a callback.
#pragma once

namespace telvo::base {

// Runs handler and gives its result. An exception ends in onError, called
// inside the catch block (so it may rethrow to tell the exception's type, and
// must catch that itself), and failed is given instead.
template <typename Result, typename Handler, typename OnError>
Result ExceptionBarrier(Handler&& handler, Result failed, OnError&& onError) noexcept {
    try {
        return handler();
    } catch (...) {
        onError();
        return failed;
    }
}

// The same for a handler without a result.
template <typename Handler, typename OnError>
void ExceptionBarrier(Handler&& handler, OnError&& onError) noexcept {
    try {
        handler();
    } catch (...) {
        onError();
    }
}

}  // namespace telvo::base
