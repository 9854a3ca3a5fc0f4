#include "remote/LircLink.h"

#include <algorithm>

namespace telvo::remote {

void LircLink::SetServer(std::string_view text) {
    text = TrimmedLircServer(text);
    if (state_ == LircLinkState::Connecting || state_ == LircLinkState::Connected) port_.Close();
    if (state_ == LircLinkState::Waiting) port_.CancelWake();
    server_.assign(text);
    nextDelayMs_ = FirstRetryMs;
    if (server_.empty()) {
        address_.reset();
        state_ = LircLinkState::NoServer;
        return;
    }
    address_ = ParseLircServerAddress(server_);
    if (!address_) {
        state_ = LircLinkState::InvalidAddress;
        return;
    }
    Open();
}

void LircLink::Open() {
    state_ = LircLinkState::Connecting;
    port_.Open(*address_);
}

void LircLink::Connected() {
    if (state_ != LircLinkState::Connecting) return;
    state_ = LircLinkState::Connected;
    connectedAtMs_ = port_.NowMs();
}

void LircLink::Failed() {
    if (state_ != LircLinkState::Connecting && state_ != LircLinkState::Connected) return;
    const std::uint64_t now = port_.NowMs();
    if (state_ == LircLinkState::Connected && now - connectedAtMs_ >= StoodLongEnoughMs) nextDelayMs_ = FirstRetryMs;
    state_ = LircLinkState::Waiting;
    retryAtMs_ = now + nextDelayMs_;
    port_.WakeAfter(nextDelayMs_);
    nextDelayMs_ = std::min(nextDelayMs_ * 2, LongestRetryMs);
}

void LircLink::Wake() {
    if (state_ == LircLinkState::Waiting) Open();
}

void LircLink::Resumed() {
    // After sleep a connection that stood may be gone without a word, and
    // the network may be back: try now.
    if (state_ != LircLinkState::Connected && state_ != LircLinkState::Waiting) return;
    if (state_ == LircLinkState::Waiting) port_.CancelWake();
    nextDelayMs_ = FirstRetryMs;
    // No Close is needed for a connection that stood: the port's Open closes it first and drops
    // its events.
    Open();
}

void LircLink::Stop() {
    if (state_ == LircLinkState::Connecting || state_ == LircLinkState::Connected) port_.Close();
    if (state_ == LircLinkState::Waiting) port_.CancelWake();
    // Server() stays what it was; nothing is tried any more.
    state_ = LircLinkState::NoServer;
    address_.reset();
}

}  // namespace telvo::remote
