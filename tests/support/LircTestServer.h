// A LIRC server of the tests, over Winsock, on loopback only: it listens on
// 127.0.0.1 or [::1] on an ephemeral port, accepts every client (or, told so,
// none), sends every client what it is given, in order, closes the clients
// or stops when told. A thread of its own does the socket work, so the
// program under test may run on the test's thread. Also what a test needs
// for a port that refuses and for a listener whose backlog is full.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LircTestServer {
public:
    enum class Loopback { IPv4, IPv6 };
    struct Options {
        Loopback Address = Loopback::IPv4;
        bool Accept = true;  // false: connections wait in the backlog
        int Backlog = SOMAXCONN;
        std::uint16_t Port = 0;  // 0: an ephemeral one
    };

    LircTestServer();
    explicit LircTestServer(Options options);
    ~LircTestServer();
    LircTestServer(const LircTestServer&) = delete;
    LircTestServer& operator=(const LircTestServer&) = delete;

    // False when the address could not be bound (a machine without IPv6).
    bool Listening() const { return listener_ != INVALID_SOCKET; }
    std::uint16_t Port() const { return port_; }

    // To every client connected when the server's thread takes it, after
    // what was given before.
    void Send(std::string bytes);
    // Closes every client (FIN), after what was given before.
    void CloseClients();
    // Stops listening and closes everything; the destructor does too.
    void Stop();

    int Accepted() const { return accepted_; }
    // Clients whose end was closed (recv gave 0 or failed).
    int ClosedByClient() const { return closedByClient_; }
    // Everything given to Send and CloseClients is done.
    bool Done() const { return done_ == given_; }
    // How many of them are not done yet.
    int Waiting() const { return given_ - done_; }
    bool WaitForAccepted(int count, DWORD milliseconds = 5000) const;
    bool WaitForClosedByClient(int count, DWORD milliseconds = 5000) const;
    bool WaitUntilDone(DWORD milliseconds = 5000) const;

    // Connects clients of its own (held until Stop) until one is left
    // waiting: a server that does not accept then has its backlog full, and
    // a further connection is not answered. The number connected, or -1 when
    // the backlog was never full after maxClients.
    int FillBacklog(int maxClients = 16);

    // A port of the loopback address where nothing listens: connecting is refused.
    static std::uint16_t UnusedPort(Loopback address = Loopback::IPv4);

private:
    struct Command {
        bool close = false;
        std::string bytes;
    };
    void Run();
    void Give(Command command);

    Options options_;
    SOCKET listener_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    std::vector<SOCKET> clients_;  // the thread's
    std::vector<SOCKET> fillers_;  // FillBacklog's
    std::mutex mutex_;
    std::deque<Command> commands_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> closedByClient_{0};
    std::atomic<int> given_{0};
    std::atomic<int> done_{0};
    std::thread thread_;
};
