#include "remote/LircServer.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace telvo::remote {

std::string LircStateText(LircLinkState state) {
    switch (state) {
    case LircLinkState::NoServer:
        break;
    case LircLinkState::InvalidAddress:
        return "the address is not valid";
    case LircLinkState::Connecting:
        return "connecting";
    case LircLinkState::Connected:
        return "connected";
    case LircLinkState::Waiting:
        return "not reachable, retrying";
    }
    return {};
}

LircServer::LircServer(LircConnectionPort& port) : port_(port), link_(port) { port_.SetEvents(*this); }

std::string LircServer::StateLine() const {
    const LircLinkState state = link_.State();
    if (state == LircLinkState::NoServer) return "LIRC server: none";
    std::string text = "LIRC server: " + LircStateText(state);
    const std::uint32_t seconds = RetrySeconds();
    if (state == LircLinkState::Waiting && seconds > 0) text += " in " + std::to_string(seconds) + " s";
    return text;
}

std::string LircServer::TipText() const {
    const std::string state = LircStateText(link_.State());
    return state.empty() ? state : "LIRC: " + state;
}

std::string LircServer::WhyNotLearn() const {
    switch (link_.State()) {
    case LircLinkState::NoServer:
        return "Keys are learned from a LIRC server: write its address, choose OK.";
    case LircLinkState::InvalidAddress:
        return "Learn needs the LIRC server: correct its address, choose OK.";
    case LircLinkState::Connecting:
    case LircLinkState::Waiting:
        return "Learn waits until the LIRC server is connected.";
    case LircLinkState::Connected:
        break;
    }
    return {};
}

std::uint32_t LircServer::RetrySeconds() const {
    if (link_.State() != LircLinkState::Waiting) return 0;
    const std::uint64_t now = port_.NowMs();
    const std::uint64_t at = link_.RetryAtMs();
    return at > now ? static_cast<std::uint32_t>((at - now + 999) / 1000) : 0;
}

void LircServer::SetServer(std::string_view text) {
    const std::string_view server = TrimmedLircServer(text);
    if (!server.empty() && !ParseLircServerAddress(server)) {
        throw std::invalid_argument("\"" + std::string(server) +
                                    "\" is not the address of a LIRC server. Write a host name, an IPv4 address "
                                    "or an IPv6 address in brackets, each with :port when the port is not 8765 "
                                    "(localhost, 192.168.1.20:8765, [::1]), or nothing for no server");
    }
    if (stopped_) return;
    const LircLinkState state = link_.State();
    const bool standing = state == LircLinkState::Connected || state == LircLinkState::Connecting;
    if (server == link_.Server() && (standing || server.empty())) return;
    link_.SetServer(server);
    StateChanged();
}

void LircServer::SetServerFromFile(std::string_view text) {
    if (stopped_) return;
    link_.SetServer(text);
    StateChanged();
}

bool LircServer::StartLearning(LearningEvents events) {
    if (stopped_ || !CanLearn()) return false;
    learning_ = std::move(events);
    receiver_.StartLearning();
    return true;
}

void LircServer::CancelLearning() {
    learning_.reset();
    receiver_.CancelLearning();
}

std::string LircServer::LastRemoteOf(const std::string& button) const {
    const std::optional<LircLastSignal>& last = receiver_.LastSignal();
    return last && last->Button == button ? last->Remote : std::string();
}

void LircServer::Stop() {
    stopped_ = true;
    link_.Stop();
    EndLearningUnheard();
}

void LircServer::EndLearningUnheard() {
    if (!learning_ || (!stopped_ && CanLearn())) return;
    const std::function<void()> lost = std::move(learning_->Lost);
    CancelLearning();
    if (lost) lost();
}

void LircServer::LircConnected() {
    receiver_.Reset();
    link_.Connected();
    StateChanged();
}

void LircServer::LircFailed() {
    receiver_.Reset();
    link_.Failed();
    StateChanged();
}

void LircServer::LircReceived(std::string_view bytes) {
    if (stopped_) return;
    std::vector<ButtonIndex> presses;
    LircReadNotes notes;
    const std::uint64_t signals = receiver_.Signals();
    receiver_.Receive(bytes, port_.NowMs(), rule_, presses, &notes);
    bool learned = false;
    if (const std::optional<LircKey> key = receiver_.TakeLearnedKey(); key && learning_) {
        const std::function<void(const LearnedKey&)> told = std::move(learning_->Learned);
        learning_.reset();
        learned = true;
        if (told) told(LearnedKey{key->Button, key->Remote});
    }
    if (OnHoldRepeats)
        for (const LircReadNotes::HoldEnd& end : notes.HoldEnds) OnHoldRepeats(end);
    if (OnUnbound)
        for (const PressSource& source : notes.Unbound) OnUnbound(source);
    if (OnPresses && !presses.empty()) OnPresses(presses, notes.Sources);
    if ((learned || receiver_.Signals() != signals) && OnHeard) OnHeard();
}

void LircServer::LircWake() {
    link_.Wake();
    StateChanged();
}

void LircServer::LircResumed() {
    link_.Resumed();
    StateChanged();
}

void LircServer::StateChanged() {
    // A learning waits for a key of the connection that stood when it began.
    EndLearningUnheard();
    if (OnStateChanged) OnStateChanged();
}

}  // namespace telvo::remote
