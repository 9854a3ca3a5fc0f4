// The LIRC server of Server= as a receiver: its link (LircLink: connects,
// retries) and the reading of its lines (LircReceiver: bindings, holds,
// learning). It takes the connection's events and hands the presses of
// every read to OnPresses; the engine wires that to the dispatch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "remote/LircConnectionPort.h"
#include "remote/LircLink.h"
#include "remote/LircReceiver.h"
#include "remote/Receiver.h"

namespace telvo::remote {

// The link's state in a few words ("connected"), empty for no server.
std::string LircStateText(LircLinkState state);

class LircServer final : public Receiver, public LearnableReceiver, private LircConnectionEvents {
public:
    explicit LircServer(LircConnectionPort& port);
    LircServer(const LircServer&) = delete;
    LircServer& operator=(const LircServer&) = delete;

    // Receiver.
    std::string StateLine() const override;
    std::string TipText() const override;
    LearnableReceiver* Learnable() override { return this; }

    // LearnableReceiver: learning needs the server connected.
    const LircBindings& Bindings() const override { return receiver_.Bindings(); }
    void SetBindings(LircBindings bindings) override { receiver_.SetBindings(std::move(bindings)); }
    bool CanLearn() const override { return link_.State() == LircLinkState::Connected; }
    std::string WhyNotLearn() const override;
    bool StartLearning(LearningEvents events) override;
    void CancelLearning() override;
    bool Learning() const override { return learning_.has_value(); }
    std::string LastRemoteOf(const std::string& button) const override;

    // The server of Server= (empty for none), as SetServer kept it.
    const std::string& Server() const { return link_.Server(); }
    LircLinkState State() const { return link_.State(); }
    // Seconds until the next try while the link waits (rounded up), else 0.
    std::uint32_t RetrySeconds() const;
    // The last well-formed line of the server (none before the first).
    const std::optional<LircLastSignal>& LastSignal() const { return receiver_.LastSignal(); }
    // A new server, connected to at once (the old connection closed): text
    // as Server= takes it, empty for none. The same server again keeps a
    // connection that stands or is being made; one that waits is tried now.
    // Throws std::invalid_argument, changing nothing, for text that is no
    // address.
    void SetServer(std::string_view text);
    // Server= as the file holds it, kept even when it is no address (the
    // state says so, and the Receiver window offers to correct it).
    void SetServerFromFile(std::string_view text);
    // The repeat settings of the main window as they are now.
    void SetRepeatRule(RepeatRule rule) { rule_ = rule; }
    // The program ends: the server is let go, a learning ends.
    void Stop();

    // The presses of one read, in order, and where each came from; lists of
    // their own per read, since carrying them out lets messages run, and
    // with them the next read.
    std::function<void(std::span<const ButtonIndex>, std::span<const PressSource>)> OnPresses;
    // A hold of the read ended with repeats that pressed nothing (told
    // before the read's presses).
    std::function<void(const LircReadNotes::HoldEnd&)> OnHoldRepeats;
    // A key of the read was pressed that drives no button (told before the
    // read's presses).
    std::function<void(const PressSource&)> OnUnbound;
    // Called whenever State changes (and when a new server is set).
    std::function<void()> OnStateChanged;
    // Called after a read that brought a new signal or a learned key.
    std::function<void()> OnHeard;

private:
    // LircConnectionEvents.
    void LircConnected() override;
    void LircFailed() override;
    void LircReceived(std::string_view bytes) override;
    void LircWake() override;
    void LircResumed() override;
    void StateChanged();
    // Ends a learning that no key can end any more, and tells it.
    void EndLearningUnheard();

    LircConnectionPort& port_;
    LircLink link_;
    LircReceiver receiver_;
    RepeatRule rule_;
    std::optional<LearningEvents> learning_;
    bool stopped_ = false;
};

}  // namespace telvo::remote
