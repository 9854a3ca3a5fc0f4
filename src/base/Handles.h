// Owners of the handles the program keeps: each closes its handle once, in
// its destructor or when given another, and can be moved but not copied.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace telvo::base {

// Owns one handle; Traits names its empty value and how it is closed.
// Traits may hold state (the close function of a library loaded at run time).
template <typename Traits>
class Owned {
public:
    using Handle = typename Traits::Handle;

    Owned() = default;
    explicit Owned(Handle handle, Traits traits = {}) : handle_(handle), traits_(std::move(traits)) {}
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : handle_(other.Release()), traits_(std::move(other.traits_)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
            traits_ = std::move(other.traits_);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::Empty; }

    // Closes the handle held, then holds this one.
    void Reset(Handle handle = Traits::Empty) {
        const Handle old = std::exchange(handle_, handle);
        if (old != Traits::Empty) traits_.Close(old);
    }
    // Gives the handle up without closing it.
    Handle Release() { return std::exchange(handle_, Traits::Empty); }

private:
    Handle handle_ = Traits::Empty;
    [[no_unique_address]] Traits traits_{};
};

// A handle that is null when there is none and that close closes.
template <typename H, void (*CloseFunction)(H)>
struct NullEmptyTraits {
    using Handle = H;
    static constexpr Handle Empty = nullptr;
    static void Close(H handle) { CloseFunction(handle); }
};

inline void DestroyIconHandle(HICON icon) { DestroyIcon(icon); }
template <typename GdiHandle>
void DeleteGdiObject(GdiHandle object) {
    DeleteObject(object);
}
inline void DestroyMenuHandle(HMENU menu) { DestroyMenu(menu); }
inline void CloseKernelHandle(HANDLE handle) { CloseHandle(handle); }

// A Winsock socket (a SOCKET, INVALID_SOCKET when none). Winsock is loaded at
// run time, so its closesocket comes with each owner.
struct SocketTraits {
    using Handle = std::uintptr_t;
    static constexpr Handle Empty = ~Handle{0};
    int(WINAPI* CloseSocket)(std::uintptr_t) = nullptr;
    void Close(std::uintptr_t socket) const {
        if (CloseSocket) CloseSocket(socket);
    }
};

using IconOwner = Owned<NullEmptyTraits<HICON, DestroyIconHandle>>;
// A font, brush, pen or bitmap.
template <typename GdiHandle>
using GdiOwner = Owned<NullEmptyTraits<GdiHandle, DeleteGdiObject<GdiHandle>>>;
using FontOwner = GdiOwner<HFONT>;
using BitmapOwner = GdiOwner<HBITMAP>;
using MenuOwner = Owned<NullEmptyTraits<HMENU, DestroyMenuHandle>>;
// A kernel object whose failure is null: an event, a mapping, a process or
// thread (not a file: CreateFile fails with INVALID_HANDLE_VALUE).
using KernelHandle = Owned<NullEmptyTraits<HANDLE, CloseKernelHandle>>;
using SocketOwner = Owned<SocketTraits>;

}  // namespace telvo::base
