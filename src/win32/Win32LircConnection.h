// The LIRC connection port over Winsock, driven by window messages on the UI
// thread.
//
// Winsock (ws2_32.dll) is loaded from the system folder by its full path at
// the first Open, never imported and never unloaded. The host name is
// resolved by getaddrinfo on a short worker thread whose result is posted
// back (one unanswered after 30 s counts as failed); every address it gives
// (the first 16) is tried in turn with a non-blocking socket (WSAAsyncSelect:
// FD_CONNECT, FD_READ and FD_CLOSE come to a hidden window) and a connect
// timeout per address. A connection that stands has TCP
// keep-alive on (10 s idle, probes 2 s apart), so a server that vanished is
// noticed within about half a minute. The hidden window is a top-level one,
// since WM_POWERBROADCAST reaches top-level windows only; it is made at the
// first Open or WakeAfter, so a program that never connects makes nothing.
//
// Events come from the message loop, one at a time: an event handler may pump
// messages (typing does), and whatever happens meanwhile (more bytes, the
// server closing, a wake-up) is kept and delivered after that handler has
// returned, never nested inside it. Each LircReceived is one recv of at most
// 1 KiB; one message reads at most 16 of them (fewer when their handlers took
// 10 ms). A flood never starves the thread: while input, a paint or a timer
// is due, the next batch waits for a timer of its own, which comes after
// them, rather than for a posted message, which would come first. After the
// server closed, the bytes still waiting (up to 64 KiB) are delivered before
// LircFailed. A handler may call Close or Open: nothing of the connection
// before follows.
//
// Failures: a Winsock that cannot be loaded or started (tried again at the
// next Open), a lookup thread that cannot start, or four lookups still
// hanging all end in LircFailed from the loop, like a server that is not
// there, so the caller's retries cover them; Open and WakeAfter throw
// std::system_error only when the hidden window or a timer cannot be made
// (out of resources). An exception from an event
// handler is caught in the window procedure (the i686 build cannot unwind
// through Windows' frames) and handed to the error callback, which is called
// inside the catch block.
//
// An object is used, and destroyed, on the thread that made it (its events
// come from that thread's loop), and not from inside its own event handlers.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "remote/LircConnectionPort.h"

namespace telvo::win32 {

struct LircConnectionOptions {
    // How long one address may take to accept the connection.
    std::uint32_t ConnectTimeoutMs = 3000;
    // The Winsock library's full path; empty: ws2_32.dll of the system folder.
    std::string WinsockLibrary;
};

class Win32LircConnection final : public remote::LircConnectionPort {
public:
    // onHandlerError is called inside the catch block of an exception that an
    // event handler threw (the program shows its error box).
    explicit Win32LircConnection(std::function<void()> onHandlerError, LircConnectionOptions options = {});
    ~Win32LircConnection() override;
    Win32LircConnection(const Win32LircConnection&) = delete;
    Win32LircConnection& operator=(const Win32LircConnection&) = delete;

    void SetEvents(remote::LircConnectionEvents& events) override;
    void Open(const remote::LircServerAddress& address) override;
    void Close() override;
    void WakeAfter(std::uint32_t milliseconds) override;
    void CancelWake() override;
    // GetTickCount64.
    std::uint64_t NowMs() override;

    // For tests: the hidden window (none before the first Open or WakeAfter),
    // whether the standing connection's socket has SO_KEEPALIVE set, and how
    // many lookup threads of the process are still running.
    HWND Window() const { return window_; }
    bool KeepAliveOn() const;
    static long LookupsRunning();

private:
    enum class State { Idle, Resolving, Connecting, Connected, Draining };
    // One address of the host, as getaddrinfo gave it.
    struct SocketAddress {
        int Family = 0;
        int Length = 0;
        alignas(8) std::array<unsigned char, 128> Bytes{};  // a sockaddr_storage
    };
    struct LookupJob;
    struct Mailbox;
    struct Winsock;

    static const Winsock& LoadWinsock(const std::string& path);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static DWORD WINAPI LookupThread(void* parameter);
    static void FreeLookup(LookupJob* job);

    HWND EnsureWindow();
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void LookupDone(LookupJob* job);
    void ConnectNext();
    void SocketEvent(WORD event, WORD error);
    void EnableKeepAlive();
    void CloseSocket();
    void FailConnection();
    void KillTimerOf(UINT_PTR& id);
    UINT_PTR StartTimer(std::uint32_t milliseconds);

    bool AnyPending() const;
    void Schedule();
    void DeliverWaiting();
    bool DeliverOne();
    bool ReadBatch();
    bool ReadChunk();
    template <typename Call>
    void Deliver(Call call);
    void ReportHandlerError() noexcept;

    std::function<void()> onHandlerError_;
    LircConnectionOptions options_;
    remote::LircConnectionEvents* events_ = nullptr;
    const Winsock* winsock_ = nullptr;
    HWND window_ = nullptr;
    Mailbox* mailbox_ = nullptr;

    State state_ = State::Idle;
    std::uint32_t generation_ = 0;  // one per Open and Close: stale lookups are told by it
    std::vector<SocketAddress> addresses_;
    std::size_t nextAddress_ = 0;
    std::uintptr_t socket_;          // a SOCKET, or INVALID_SOCKET when none
    UINT socketMessage_ = 0;         // the message this socket's events come as
    std::uint32_t socketSerial_ = 0;
    std::uint32_t drainLeft_ = 0;    // bytes still taken after the server closed
    UINT_PTR attemptTimer_ = 0;      // the lookup's or the connect's limit
    UINT_PTR wakeTimer_ = 0;
    UINT_PTR readTimer_ = 0;         // the next batch of bytes waits for it
    UINT_PTR timerSerial_ = 0;

    // Events that happened and wait for the loop, each delivered once no
    // handler runs; those of a connection are dropped with it.
    bool pendingConnected_ = false;
    bool pendingRead_ = false;
    bool pendingFailed_ = false;
    bool pendingWake_ = false;
    bool pendingResumed_ = false;
    bool continuePosted_ = false;
    bool delivering_ = false;
};

}  // namespace telvo::win32
