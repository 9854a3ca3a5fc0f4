// The link to the LIRC server of Server=: connects, and when the server is
// not there or goes away, tries again after 2 s, then 4, 8 ... up to a
// minute between tries, and at once after the PC resumes from sleep. Only a
// connection that stood for 30 s starts the delay again at 2 s: a server
// that accepts and drops at once (a forwarder whose backend is down) is
// tried less and less often, like one that is not there. Never says
// anything to the user but its state (the tray icon's tip, the Receiver
// window).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "remote/LircAddress.h"
#include "remote/LircConnectionPort.h"

namespace telvo::remote {

enum class LircLinkState : std::uint8_t {
    NoServer,        // Server= is empty: nothing is tried, Winsock is not loaded
    InvalidAddress,  // Server= holds no address: nothing is tried
    Connecting,      // a try is under way
    Connected,
    Waiting,         // the last try failed or the connection was lost; the next at RetryAtMs
};

class LircLink {
public:
    static constexpr std::uint32_t FirstRetryMs = 2000;
    static constexpr std::uint32_t LongestRetryMs = 60000;
    // A connection lost after standing this long starts the delay again.
    static constexpr std::uint32_t StoodLongEnoughMs = 30000;

    explicit LircLink(LircConnectionPort& port) : port_(port) {}

    // The server as Server= gives it (blanks trimmed; empty for none):
    // closes what stands or is tried and connects to it at once.
    void SetServer(std::string_view text);
    const std::string& Server() const { return server_; }

    // The port's events.
    void Connected();
    void Failed();
    void Wake();
    void Resumed();

    // The program ends: the connection is closed, nothing more is tried.
    void Stop();

    LircLinkState State() const { return state_; }
    // While Waiting: when the next try begins, on the port's clock.
    std::uint64_t RetryAtMs() const { return retryAtMs_; }

private:
    void Open();

    LircConnectionPort& port_;
    std::string server_;
    std::optional<LircServerAddress> address_;
    LircLinkState state_ = LircLinkState::NoServer;
    std::uint32_t nextDelayMs_ = FirstRetryMs;
    std::uint64_t retryAtMs_ = 0;
    std::uint64_t connectedAtMs_ = 0;
};

}  // namespace telvo::remote
