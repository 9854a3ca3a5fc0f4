#include "win32/Win32LircConnection.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

namespace telvo::win32 {

namespace {

constexpr UINT LookupDoneMessage = WM_APP + 1;
constexpr UINT ContinueMessage = WM_APP + 2;
// Each socket's events come as a message of their own: a socket handle can
// be reused at once after closesocket, and events of the closed socket may
// still wait in the queue.
constexpr UINT SocketMessageFirst = WM_APP + 0x100;
constexpr UINT SocketMessageCount = 0x3000;

constexpr int ChunkBytes = 1024;
// One message reads at most this much, and stops sooner when its handlers
// took this long: the rest of the queue gets its turn in between.
constexpr int BatchChunks = 16;
constexpr std::uint64_t BatchMs = 10;
constexpr std::uint32_t DrainLimit = 64 * 1024;
constexpr std::size_t MaxAddresses = 16;
// A lookup that hangs this long counts as failed; at most this many may hang
// at once (each holds a thread until the resolver gives up).
constexpr std::uint32_t LookupTimeoutMs = 30000;
constexpr LONG MaxLookupsRunning = 4;
// Windows sends 10 probes: a silent server is given up after about 30 s.
constexpr ULONG KeepAliveIdleMs = 10000;
constexpr ULONG KeepAliveIntervalMs = 2000;

const char* const WindowClassName = "TelvoLircConnection";

volatile LONG lookupsRunning = 0;

HINSTANCE ThisModule() {
    static const char anchor = 0;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       &anchor, &module);
    return module;
}

[[noreturn]] void ThrowError(DWORD error, const std::string& what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
    FARPROC found = GetProcAddress(module, name);
    if (!found) ThrowError(GetLastError(), std::string("GetProcAddress ") + name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

struct Win32LircConnection::Winsock {
    using StartupFn = int(WSAAPI*)(WORD, LPWSADATA);
    using SocketFn = SOCKET(WSAAPI*)(int, int, int);
    using CloseSocketFn = int(WSAAPI*)(SOCKET);
    using ConnectFn = int(WSAAPI*)(SOCKET, const sockaddr*, int);
    using RecvFn = int(WSAAPI*)(SOCKET, char*, int, int);
    using SetSockOptFn = int(WSAAPI*)(SOCKET, int, int, const char*, int);
    using GetSockOptFn = int(WSAAPI*)(SOCKET, int, int, char*, int*);
    using AsyncSelectFn = int(WSAAPI*)(SOCKET, HWND, u_int, long);
    using GetLastErrorFn = int(WSAAPI*)();
    using IoctlFn = int(WSAAPI*)(SOCKET, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPWSAOVERLAPPED,
                                 LPWSAOVERLAPPED_COMPLETION_ROUTINE);
    using GetAddrInfoFn = INT(WSAAPI*)(PCSTR, PCSTR, const ADDRINFOA*, PADDRINFOA*);
    using FreeAddrInfoFn = VOID(WSAAPI*)(PADDRINFOA);

    SocketFn Socket = nullptr;
    CloseSocketFn CloseSocket = nullptr;
    ConnectFn Connect = nullptr;
    RecvFn Recv = nullptr;
    SetSockOptFn SetSockOpt = nullptr;
    GetSockOptFn GetSockOpt = nullptr;
    AsyncSelectFn AsyncSelect = nullptr;
    GetLastErrorFn LastError = nullptr;
    IoctlFn Ioctl = nullptr;
    GetAddrInfoFn GetAddrInfo = nullptr;
    FreeAddrInfoFn FreeAddrInfo = nullptr;
};

// What a lookup thread and the window share: the window to post the result
// to, none once the adapter is gone (the thread then frees the result itself).
struct Win32LircConnection::Mailbox {
    SRWLOCK lock = SRWLOCK_INIT;
    HWND window = nullptr;
    volatile LONG references = 1;

    void AddReference() { InterlockedIncrement(&references); }
    void Release() {
        if (InterlockedDecrement(&references) == 0) delete this;
    }
    void SetWindow(HWND to) {
        AcquireSRWLockExclusive(&lock);
        window = to;
        ReleaseSRWLockExclusive(&lock);
    }
    // Posts the job to the window; false when there is none to take it.
    bool Hand(LookupJob* job) {
        AcquireSRWLockExclusive(&lock);
        const bool handed =
            window && PostMessageA(window, LookupDoneMessage, 0, reinterpret_cast<LPARAM>(job)) != FALSE;
        ReleaseSRWLockExclusive(&lock);
        return handed;
    }
};

// One lookup: what the thread needs, and its result. The thread sees nothing
// else of the program.
struct Win32LircConnection::LookupJob {
    Mailbox* mailbox = nullptr;
    Winsock::GetAddrInfoFn getAddrInfo = nullptr;
    Winsock::FreeAddrInfoFn freeAddrInfo = nullptr;
    std::string host;
    std::string service;
    std::uint32_t generation = 0;
    ADDRINFOA* result = nullptr;
    int error = 0;
};

// Loaded once and never unloaded, and WSACleanup is never called: a lookup
// thread may still be inside getaddrinfo (a resolver can take many seconds)
// after its connection was closed or the adapter destroyed, and neither the
// library's code nor its state may go away under it. The process's end
// releases both.
const Win32LircConnection::Winsock& Win32LircConnection::LoadWinsock(const std::string& requested) {
    static std::vector<std::pair<std::string, std::unique_ptr<Winsock>>> loaded;
    static SRWLOCK lock = SRWLOCK_INIT;
    struct Hold {
        Hold() { AcquireSRWLockExclusive(&lock); }
        ~Hold() { ReleaseSRWLockExclusive(&lock); }
    } hold;
    std::string path = requested;
    if (path.empty()) {
        // By its full path: the program's folder and the current directory
        // play no part, so no other ws2_32.dll is ever taken.
        char folder[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) ThrowError(GetLastError(), "GetSystemDirectory");
        path = std::string(folder, length) + "\\ws2_32.dll";
    }
    for (const auto& [name, functions] : loaded) {
        if (name == path) return *functions;
    }
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) ThrowError(GetLastError(), "LoadLibrary " + path);
    auto functions = std::make_unique<Winsock>();
    functions->Socket = Resolve<Winsock::SocketFn>(module, "socket");
    functions->CloseSocket = Resolve<Winsock::CloseSocketFn>(module, "closesocket");
    functions->Connect = Resolve<Winsock::ConnectFn>(module, "connect");
    functions->Recv = Resolve<Winsock::RecvFn>(module, "recv");
    functions->SetSockOpt = Resolve<Winsock::SetSockOptFn>(module, "setsockopt");
    functions->GetSockOpt = Resolve<Winsock::GetSockOptFn>(module, "getsockopt");
    functions->AsyncSelect = Resolve<Winsock::AsyncSelectFn>(module, "WSAAsyncSelect");
    functions->LastError = Resolve<Winsock::GetLastErrorFn>(module, "WSAGetLastError");
    functions->Ioctl = Resolve<Winsock::IoctlFn>(module, "WSAIoctl");
    functions->GetAddrInfo = Resolve<Winsock::GetAddrInfoFn>(module, "getaddrinfo");
    functions->FreeAddrInfo = Resolve<Winsock::FreeAddrInfoFn>(module, "freeaddrinfo");
    WSADATA data{};
    const int started = Resolve<Winsock::StartupFn>(module, "WSAStartup")(MAKEWORD(2, 2), &data);
    if (started != 0) ThrowError(static_cast<DWORD>(started), "WSAStartup");
    loaded.emplace_back(path, std::move(functions));
    return *loaded.back().second;
}

Win32LircConnection::Win32LircConnection(std::function<void()> onHandlerError, LircConnectionOptions options)
    : onHandlerError_(std::move(onHandlerError)),
      options_(std::move(options)),
      mailbox_(new Mailbox),
      socket_(INVALID_SOCKET) {}

Win32LircConnection::~Win32LircConnection() {
    if (window_) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        CloseSocket();
        // From here on no lookup thread posts; the results posted before are
        // in the queue, and freed here (DestroyWindow would drop them).
        mailbox_->SetWindow(nullptr);
        MSG message;
        while (PeekMessageA(&message, window_, LookupDoneMessage, LookupDoneMessage, PM_REMOVE)) {
            FreeLookup(reinterpret_cast<LookupJob*>(message.lParam));
        }
        DestroyWindow(window_);
    }
    mailbox_->Release();
}

void Win32LircConnection::SetEvents(remote::LircConnectionEvents& events) { events_ = &events; }

void Win32LircConnection::Open(const remote::LircServerAddress& address) {
    Close();
    EnsureWindow();
    // A failure before any socket is a failure to connect: reported from the
    // loop as for a server that is not there, so the caller retries as usual.
    try {
        winsock_ = &LoadWinsock(options_.WinsockLibrary);
    } catch (const std::system_error&) {
        pendingFailed_ = true;
        Schedule();
        return;
    }
    if (InterlockedCompareExchange(&lookupsRunning, 0, 0) >= MaxLookupsRunning) {
        pendingFailed_ = true;
        Schedule();
        return;
    }
    auto job = std::make_unique<LookupJob>();
    job->mailbox = mailbox_;
    job->getAddrInfo = winsock_->GetAddrInfo;
    job->freeAddrInfo = winsock_->FreeAddrInfo;
    job->host = address.Host;
    job->service = std::to_string(address.Port);
    job->generation = generation_;
    mailbox_->AddReference();
    InterlockedIncrement(&lookupsRunning);
    HANDLE thread = CreateThread(nullptr, 0, LookupThread, job.get(), 0, nullptr);
    if (!thread) {
        InterlockedDecrement(&lookupsRunning);
        mailbox_->Release();
        pendingFailed_ = true;
        Schedule();
        return;
    }
    job.release();
    CloseHandle(thread);
    state_ = State::Resolving;
    attemptTimer_ = StartTimer(LookupTimeoutMs);
}

void Win32LircConnection::Close() {
    // A lookup still running is left to finish: its result no longer
    // matches the generation and is dropped.
    ++generation_;
    CloseSocket();
    KillTimerOf(attemptTimer_);
    addresses_.clear();
    nextAddress_ = 0;
    state_ = State::Idle;
    pendingConnected_ = false;
    pendingRead_ = false;
    pendingFailed_ = false;
}

void Win32LircConnection::WakeAfter(std::uint32_t milliseconds) {
    EnsureWindow();
    CancelWake();
    wakeTimer_ = StartTimer(milliseconds);
    if (!wakeTimer_) ThrowError(GetLastError(), "SetTimer");
}

void Win32LircConnection::CancelWake() {
    KillTimerOf(wakeTimer_);
    pendingWake_ = false;
}

std::uint64_t Win32LircConnection::NowMs() { return GetTickCount64(); }

bool Win32LircConnection::KeepAliveOn() const {
    if (!winsock_ || socket_ == INVALID_SOCKET) return false;
    DWORD on = 0;
    int length = sizeof on;
    return winsock_->GetSockOpt(socket_, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &length) == 0 &&
           on != 0;
}

long Win32LircConnection::LookupsRunning() { return InterlockedCompareExchange(&lookupsRunning, 0, 0); }

// Not message-only: WM_POWERBROADCAST goes to top-level windows only.
HWND Win32LircConnection::EnsureWindow() {
    if (window_) return window_;
    HINSTANCE instance = ThisModule();
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (!GetClassInfoExA(instance, WindowClassName, &existing)) {
        WNDCLASSEXA registration{};
        registration.cbSize = sizeof registration;
        registration.lpfnWndProc = WindowProc;
        registration.hInstance = instance;
        registration.lpszClassName = WindowClassName;
        if (!RegisterClassExA(&registration) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            ThrowError(GetLastError(), "RegisterClassEx");
        }
    }
    HWND window = CreateWindowExA(0, WindowClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) ThrowError(GetLastError(), "CreateWindowEx");
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
    mailbox_->SetWindow(window);
    return window;
}

// Catches everything: an exception must not unwind into Windows' frames.
LRESULT CALLBACK Win32LircConnection::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32LircConnection*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) {
        if (message == LookupDoneMessage) FreeLookup(reinterpret_cast<LookupJob*>(lParam));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    try {
        LRESULT result = 0;
        if (self->HandleMessage(message, wParam, lParam, result)) return result;
    } catch (...) {
        self->ReportHandlerError();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Catches everything as well, though nothing in it throws: the thread must not
// unwind into Windows either.
DWORD WINAPI Win32LircConnection::LookupThread(void* parameter) {
    auto* job = static_cast<LookupJob*>(parameter);
    Mailbox* mailbox = job->mailbox;
    try {
        ADDRINFOA hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        job->error = job->getAddrInfo(job->host.c_str(), job->service.c_str(), &hints, &job->result);
        if (!mailbox->Hand(job)) FreeLookup(job);
    } catch (...) {
    }
    InterlockedDecrement(&lookupsRunning);
    mailbox->Release();
    return 0;
}

void Win32LircConnection::FreeLookup(LookupJob* job) {
    if (!job) return;
    if (job->result) job->freeAddrInfo(job->result);
    delete job;
}

bool Win32LircConnection::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (message == LookupDoneMessage) {
        LookupDone(reinterpret_cast<LookupJob*>(lParam));
    } else if (message == ContinueMessage) {
        continuePosted_ = false;
    } else if (message >= SocketMessageFirst && message < SocketMessageFirst + SocketMessageCount) {
        if (message == socketMessage_ && static_cast<std::uintptr_t>(wParam) == socket_) {
            SocketEvent(WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
        }
    } else if (message == WM_TIMER && wParam != 0) {
        // Every timer has an id of its own, so one killed since never counts.
        if (wParam == readTimer_) {
            KillTimerOf(readTimer_);
        } else if (wParam == wakeTimer_) {
            KillTimerOf(wakeTimer_);
            pendingWake_ = true;
        } else if (wParam == attemptTimer_) {
            KillTimerOf(attemptTimer_);
            if (state_ == State::Resolving) {
                FailConnection();
            } else if (state_ == State::Connecting) {
                CloseSocket();
                ConnectNext();
            }
        } else {
            KillTimer(window_, wParam);
        }
    } else if (message == WM_POWERBROADCAST) {
        if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) pendingResumed_ = true;
        result = TRUE;
    } else {
        return false;
    }
    DeliverWaiting();
    return true;
}

void Win32LircConnection::LookupDone(LookupJob* job) {
    const std::unique_ptr<LookupJob, void (*)(LookupJob*)> owned(job, FreeLookup);
    if (!job || state_ != State::Resolving || job->generation != generation_) return;
    KillTimerOf(attemptTimer_);
    addresses_.clear();
    nextAddress_ = 0;
    try {
        for (const ADDRINFOA* found = job->error == 0 ? job->result : nullptr;
             found && addresses_.size() < MaxAddresses; found = found->ai_next) {
            if ((found->ai_family != AF_INET && found->ai_family != AF_INET6) || !found->ai_addr ||
                found->ai_addrlen == 0 || found->ai_addrlen > sizeof(SocketAddress::Bytes)) {
                continue;
            }
            SocketAddress address;
            address.Family = found->ai_family;
            address.Length = static_cast<int>(found->ai_addrlen);
            std::memcpy(address.Bytes.data(), found->ai_addr, found->ai_addrlen);
            addresses_.push_back(address);
        }
    } catch (...) {
        FailConnection();
        throw;
    }
    ConnectNext();
}

// Tries the addresses from the next one on; none left: the connection failed.
void Win32LircConnection::ConnectNext() {
    while (nextAddress_ < addresses_.size()) {
        const SocketAddress& address = addresses_[nextAddress_++];
        const SOCKET candidate = winsock_->Socket(address.Family, SOCK_STREAM, IPPROTO_TCP);
        if (candidate == INVALID_SOCKET) continue;
        const UINT message = SocketMessageFirst + (++socketSerial_ % SocketMessageCount);
        // Makes the socket non-blocking, too.
        if (winsock_->AsyncSelect(candidate, window_, message, FD_CONNECT | FD_READ | FD_CLOSE) != 0) {
            winsock_->CloseSocket(candidate);
            continue;
        }
        socket_ = candidate;
        socketMessage_ = message;
        const bool started =
            winsock_->Connect(candidate, reinterpret_cast<const sockaddr*>(address.Bytes.data()), address.Length) == 0 ||
            winsock_->LastError() == WSAEWOULDBLOCK;
        if (started) attemptTimer_ = StartTimer(options_.ConnectTimeoutMs);
        if (started && attemptTimer_) {
            state_ = State::Connecting;
            return;
        }
        CloseSocket();
    }
    FailConnection();
}

void Win32LircConnection::SocketEvent(WORD event, WORD error) {
    if (event == FD_CONNECT) {
        if (state_ != State::Connecting) return;
        KillTimerOf(attemptTimer_);
        if (error != 0) {
            CloseSocket();
            ConnectNext();
            return;
        }
        state_ = State::Connected;
        addresses_.clear();
        EnableKeepAlive();
        pendingConnected_ = true;
    } else if (event == FD_READ) {
        if (state_ == State::Connected || state_ == State::Draining) pendingRead_ = true;
    } else if (event == FD_CLOSE) {
        if (state_ == State::Connected) {
            // What the server sent before it closed is still to be read.
            state_ = State::Draining;
            drainLeft_ = DrainLimit;
            pendingRead_ = true;
        } else if (state_ == State::Connecting) {
            KillTimerOf(attemptTimer_);
            CloseSocket();
            ConnectNext();
        }
    }
}

// Failures are left alone: the connection works without keep-alive, only a
// server that vanished is noticed later.
void Win32LircConnection::EnableKeepAlive() {
    const DWORD on = 1;
    winsock_->SetSockOpt(socket_, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = KeepAliveIdleMs;
    values.keepaliveinterval = KeepAliveIntervalMs;
    DWORD returned = 0;
    winsock_->Ioctl(socket_, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr);
}

void Win32LircConnection::CloseSocket() {
    KillTimerOf(readTimer_);
    if (socket_ == INVALID_SOCKET) return;
    const SOCKET closing = socket_;
    socket_ = INVALID_SOCKET;
    socketMessage_ = 0;
    winsock_->AsyncSelect(closing, window_, 0, 0);
    winsock_->CloseSocket(closing);
}

void Win32LircConnection::FailConnection() {
    CloseSocket();
    KillTimerOf(attemptTimer_);
    addresses_.clear();
    nextAddress_ = 0;
    state_ = State::Idle;
    pendingRead_ = false;
    pendingFailed_ = true;
}

void Win32LircConnection::KillTimerOf(UINT_PTR& id) {
    if (id && window_) KillTimer(window_, id);
    id = 0;
}

// A timer with a new id, or 0 when none could be set.
UINT_PTR Win32LircConnection::StartTimer(std::uint32_t milliseconds) {
    timerSerial_ = timerSerial_ % 0xFFFF + 1;
    const UINT elapse = static_cast<UINT>(std::clamp<std::uint32_t>(milliseconds, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    return SetTimer(window_, timerSerial_, elapse, nullptr) ? timerSerial_ : 0;
}

// Bytes put off to the read timer are not pending until it comes.
bool Win32LircConnection::AnyPending() const {
    return pendingConnected_ || (pendingRead_ && !readTimer_) || pendingFailed_ || pendingWake_ || pendingResumed_;
}

// Comes back through the loop for what is still waiting.
void Win32LircConnection::Schedule() {
    if (continuePosted_ || !window_) return;
    continuePosted_ = PostMessageA(window_, ContinueMessage, 0, 0) != FALSE;
}

// One event per message, and none while a handler runs: the outermost
// handler's return brings the rest through the loop.
void Win32LircConnection::DeliverWaiting() {
    if (delivering_ || !AnyPending()) return;
    DeliverOne();
    if (AnyPending()) Schedule();
}

// In the order they happened for a connection: connected, bytes, failed.
bool Win32LircConnection::DeliverOne() {
    if (pendingConnected_) {
        pendingConnected_ = false;
        Deliver([](remote::LircConnectionEvents& events) { events.LircConnected(); });
        return true;
    }
    if (pendingWake_) {
        pendingWake_ = false;
        Deliver([](remote::LircConnectionEvents& events) { events.LircWake(); });
        return true;
    }
    if (pendingResumed_) {
        pendingResumed_ = false;
        Deliver([](remote::LircConnectionEvents& events) { events.LircResumed(); });
        return true;
    }
    if (pendingRead_ && !readTimer_ && ReadBatch()) return true;
    if (pendingFailed_) {
        pendingFailed_ = false;
        Deliver([](remote::LircConnectionEvents& events) { events.LircFailed(); });
        return true;
    }
    return false;
}

// Reads and delivers up to BatchChunks chunks, fewer when their handlers
// took BatchMs; true when it delivered bytes. When bytes may remain, the next
// batch comes through the loop at once if nothing else is due; while input,
// a paint or a timer is due it waits for a timer of its own instead. Those
// come only when no posted message waits, so batches that followed each
// other through posted messages would hold them off as long as a flood
// lasts. Winsock posts one FD_READ after the last recv while bytes remain,
// and no more until the next recv, so the queue does not fill meanwhile.
bool Win32LircConnection::ReadBatch() {
    const std::uint32_t generation = generation_;
    const std::uintptr_t socket = socket_;
    const std::uint64_t start = GetTickCount64();
    for (int chunk = 0; chunk < BatchChunks; ++chunk) {
        if (!ReadChunk()) return chunk > 0;
        // A handler closed or replaced the connection.
        if (generation != generation_ || socket != socket_) return true;
        if (GetTickCount64() - start >= BatchMs) break;
    }
    // Bytes may remain: the next batch reads them, or learns there are none.
    pendingRead_ = true;
    if (HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_PAINT | QS_TIMER | QS_HOTKEY)) != 0) {
        readTimer_ = StartTimer(USER_TIMER_MINIMUM);
    }
    return true;
}

// One recv; true when it delivered bytes.
bool Win32LircConnection::ReadChunk() {
    pendingRead_ = false;
    if (state_ == State::Draining && drainLeft_ == 0) {
        FailConnection();
        return false;
    }
    char buffer[ChunkBytes];
    const int received = winsock_->Recv(socket_, buffer, ChunkBytes, 0);
    if (received > 0) {
        if (state_ == State::Draining) {
            drainLeft_ -= std::min<std::uint32_t>(drainLeft_, static_cast<std::uint32_t>(received));
        }
        Deliver([&](remote::LircConnectionEvents& events) {
            events.LircReceived(std::string_view(buffer, static_cast<std::size_t>(received)));
        });
        return true;
    }
    if (received == 0 || state_ == State::Draining || winsock_->LastError() != WSAEWOULDBLOCK) FailConnection();
    return false;
}

template <typename Call>
void Win32LircConnection::Deliver(Call call) {
    if (!events_) return;
    delivering_ = true;
    try {
        call(*events_);
    } catch (...) {
        ReportHandlerError();
    }
    delivering_ = false;
}

// Called inside a catch block, as the callback expects.
void Win32LircConnection::ReportHandlerError() noexcept {
    try {
        if (onHandlerError_) onHandlerError_();
    } catch (...) {
    }
}

}  // namespace telvo::win32
