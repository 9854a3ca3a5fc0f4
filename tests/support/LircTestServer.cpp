/*
 * Runs a small TCP server on the loopback address for tests, with one thread of its own that
 * accepts clients, discards what they send and carries out queued commands. The constructor binds,
 * listens and starts that thread; Send and CloseClients only queue work through Give, and Run
 * takes it between its socket waits. While the thread runs, clients_ belongs to it alone, and the
 * test follows progress through the counters that the Wait methods poll. Stop joins the thread
 * before it touches any socket.
 */
#include "support/LircTestServer.h"

#include <ws2tcpip.h>

#include <utility>

#include "support/Waits.h"

namespace {

// The server's own wait for sockets: short, so that commands and Stop are
// taken promptly.
constexpr long SelectMicroseconds = 10000;

// Fills storage large enough for either family and sets length to the size of the one used, which
// bind and connect need. Port 0 asks the system to pick a free port.
sockaddr_storage LoopbackAddress(LircTestServer::Loopback address, std::uint16_t port, int& length) {
    sockaddr_storage storage{};
    if (address == LircTestServer::Loopback::IPv4) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        v6->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    }
    return storage;
}

int FamilyOf(LircTestServer::Loopback address) {
    return address == LircTestServer::Loopback::IPv4 ? AF_INET : AF_INET6;
}

// send may take only part of the bytes, so the loop goes on from where it stopped. An error or a
// send timeout gives false with some bytes possibly sent; an empty string gives true without a
// call.
bool SendAll(SOCKET socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int now = send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (now <= 0) return false;
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

}  // namespace

LircTestServer::LircTestServer() : LircTestServer(Options{}) {}

// A failed step returns before the thread starts, leaving Stop nothing to join. getsockname comes
// after bind because only then is a port picked by the system known; port_ holds that real port.
LircTestServer::LircTestServer(Options options) : options_(options) {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(FamilyOf(options_.Address), SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return;
    if (options_.Address == Loopback::IPv6) {
        const DWORD only = 1;
        setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&only), sizeof only);
    }
    int length = 0;
    sockaddr_storage address = LoopbackAddress(options_.Address, options_.Port, length);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, options_.Backlog) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(listener);
        return;
    }
    listener_ = listener;
    port_ = ntohs(options_.Address == Loopback::IPv4 ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                                     : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    thread_ = std::thread([this] { Run(); });
}

LircTestServer::~LircTestServer() {
    Stop();
    WSACleanup();
}

void LircTestServer::Send(std::string bytes) { Give(Command{false, std::move(bytes)}); }

void LircTestServer::CloseClients() { Give(Command{true, {}}); }

// Queueing and counting share one lock, so Run cannot take a command before given_ includes it,
// and done_ never gets ahead.
void LircTestServer::Give(Command command) {
    std::lock_guard<std::mutex> hold(mutex_);
    commands_.push_back(std::move(command));
    ++given_;
}

// The join must come before clients_ is closed, since Run uses that list without a lock. A second
// call, such as the destructor's after a test's own, finds no thread and no sockets left. Commands
// still queued may be dropped, so wait for them with WaitUntilDone first.
void LircTestServer::Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    for (SOCKET client : clients_) closesocket(client);
    clients_.clear();
    for (SOCKET filler : fillers_) closesocket(filler);
    fillers_.clear();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    listener_ = INVALID_SOCKET;
}

bool LircTestServer::WaitForAccepted(int count, DWORD milliseconds) const {
    return WaitFor([&] { return accepted_ >= count; }, milliseconds);
}

// Counts connections whose end or error Run met while reading; those closed through CloseClients
// are not included.
bool LircTestServer::WaitForClosedByClient(int count, DWORD milliseconds) const {
    return WaitFor([&] { return closedByClient_ >= count; }, milliseconds);
}

bool LircTestServer::WaitUntilDone(DWORD milliseconds) const {
    return WaitFor([&] { return Done(); }, milliseconds);
}

void LircTestServer::Run() {
    while (!stopping_) {
        fd_set readable;
        FD_ZERO(&readable);
        // With Accept off, connections stay in the backlog, where FillBacklog needs them.
        if (options_.Accept) FD_SET(listener_, &readable);
        for (SOCKET client : clients_) FD_SET(client, &readable);
        timeval wait{0, SelectMicroseconds};
        if (select(0, &readable, nullptr, nullptr, &wait) > 0) {
            if (FD_ISSET(listener_, &readable)) {
                SOCKET client = accept(listener_, nullptr, nullptr);
                if (client != INVALID_SOCKET) {
                    // A client that stopped reading cannot hold the thread
                    // (and so Stop) for long.
                    const DWORD limit = 10000;
                    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
                    clients_.push_back(client);
                    ++accepted_;
                }
            }
            for (auto client = clients_.begin(); client != clients_.end();) {
                char scratch[512];
                // FD_ISSET is tested first because recv would block on a client with nothing to
                // read, including one accepted in this same round. A result of 0 is an orderly
                // close and a negative one an error; both drop the client.
                if (FD_ISSET(*client, &readable) && recv(*client, scratch, sizeof scratch, 0) <= 0) {
                    closesocket(*client);
                    client = clients_.erase(client);
                    ++closedByClient_;
                } else {
                    ++client;
                }
            }
        }
        for (;;) {
            Command command;
            {
                // The lock covers only the removal, so a slow send does not hold up a test calling
                // Give.
                std::lock_guard<std::mutex> hold(mutex_);
                if (commands_.empty()) break;
                command = std::move(commands_.front());
                commands_.pop_front();
            }
            if (command.close) {
                for (SOCKET client : clients_) {
                    // Ending the sending side puts the end of the stream behind the bytes already
                    // sent.
                    shutdown(client, SD_SEND);
                    closesocket(client);
                }
                clients_.clear();
            } else {
                // A client that went away just misses the bytes.
                for (SOCKET client : clients_) SendAll(client, command.bytes);
            }
            // Counted after the work, and also when a send failed, so a waiting test is not left
            // hanging by a lost client.
            ++done_;
        }
    }
}

// Returns how many connections were answered before one was not: if the third gets no answer, the
// result is 2 and fillers_ holds three sockets. It is -1 when a socket cannot be made or all
// maxClients were answered.
int LircTestServer::FillBacklog(int maxClients) {
    for (int count = 0; count < maxClients; ++count) {
        SOCKET client = socket(FamilyOf(options_.Address), SOCK_STREAM, IPPROTO_TCP);
        if (client == INVALID_SOCKET) return -1;
        u_long nonBlocking = 1;
        ioctlsocket(client, FIONBIO, &nonBlocking);
        // Kept before connecting, so that Stop closes it whatever the outcome; until then the open
        // sockets keep their places in the backlog.
        fillers_.push_back(client);
        int length = 0;
        sockaddr_storage address = LoopbackAddress(options_.Address, port_, length);
        connect(client, reinterpret_cast<sockaddr*>(&address), length);
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(client, &writable);
        // Loopback answers at once while there is room; a second without an
        // answer means there is none.
        timeval wait{1, 0};
        if (select(0, nullptr, &writable, nullptr, &wait) == 0) return count;
    }
    return -1;
}

// Starts Winsock itself because it is static and may run without a server object. Returns 0 if no
// port could be bound.
std::uint16_t LircTestServer::UnusedPort(Loopback address) {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    std::uint16_t port = 0;
    SOCKET probe = socket(FamilyOf(address), SOCK_STREAM, IPPROTO_TCP);
    int length = 0;
    sockaddr_storage bound = LoopbackAddress(address, 0, length);
    if (probe != INVALID_SOCKET && bind(probe, reinterpret_cast<sockaddr*>(&bound), length) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        port = ntohs(address == Loopback::IPv4 ? reinterpret_cast<sockaddr_in*>(&bound)->sin_port
                                               : reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    }
    // Bound but never listening, then closed: the port is free and refuses.
    if (probe != INVALID_SOCKET) closesocket(probe);
    WSACleanup();
    return port;
}
