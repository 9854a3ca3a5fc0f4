#include "remote/LircReceiver.h"

#include <utility>

#include "remote/ReceiverPoll.h"

namespace telvo::remote {

LircReceiver::LircReceiver() {
    hold_.Button.reserve(LircMaxLineLength);
    hold_.Remote.reserve(LircMaxLineLength);
}

void LircReceiver::Receive(std::string_view bytes, std::uint64_t nowMs, RepeatRule rule,
                           std::vector<ButtonIndex>& presses, LircReadNotes* notes) {
    while (const std::optional<std::string_view> line = reader_.NextLine(bytes))
        if (const std::optional<LircSignal> signal = ParseLircLine(*line))
            HandleSignal(*signal, nowMs, rule, presses, notes);
}

void LircReceiver::Press(std::vector<ButtonIndex>& presses, LircReadNotes* notes) const {
    presses.push_back(hold_.Drives.Button);
    if (notes != nullptr) notes->Sources.push_back(PressSource::Lirc(hold_.Button, hold_.Remote));
}

void LircReceiver::EndHold(LircReadNotes* notes) {
    if (hold_.Active && notes != nullptr && hold_.Unpressed > 0 && !hold_.Learned && hold_.Drives.Button != NoButton)
        notes->HoldEnds.push_back({PressSource::Lirc(hold_.Button, hold_.Remote), hold_.Drives.Button, hold_.Unpressed});
    hold_.Unpressed = 0;
}

void LircReceiver::HandleSignal(const LircSignal& signal, std::uint64_t nowMs, RepeatRule rule,
                                std::vector<ButtonIndex>& presses, LircReadNotes* notes) {
    if (signal.ReleaseSuffixLength > 0 && Holds(signal.ReleasedButton(), signal.Remote)) {
        EndHold(notes);
        hold_.Active = false;
        Remember(signal, signal.ReleasedButton(), true, hold_.Drives);
        return;
    }
    const bool sameKey = Holds(signal.Button, signal.Remote);
    const std::uint64_t sinceLastLine = nowMs >= hold_.LastLineMs ? nowMs - hold_.LastLineMs : 0;
    if (signal.Count == 0 && !(sameKey && hold_.Learned && sinceLastLine <= LircLearnedHoldGapMs)) {
        EndHold(notes);
        StartHold(signal, nowMs);
        if (waitingToLearn_) {
            waitingToLearn_ = false;
            learned_ = LircKey{std::string(signal.Button), std::string(signal.Remote)};
            hold_.Learned = true;
        } else if (hold_.Drives.Button != NoButton) {
            Press(presses, notes);
        } else if (notes != nullptr) {
            notes->Unbound.push_back(PressSource::Lirc(hold_.Button, hold_.Remote));
        }
    } else if (sameKey) {
        hold_.LastLineMs = nowMs;
        bool pressed = false;
        if (hold_.Lines <= LircSwallowedRepeats) {
            ++hold_.Lines;
        } else if (!hold_.Learned && !waitingToLearn_ && !rule.DisableRepeat && hold_.Drives.Button != NoButton) {
            const std::uint64_t sinceLastPress = nowMs >= hold_.LastPressMs ? nowMs - hold_.LastPressMs : 0;
            if (sinceLastPress >= static_cast<std::uint64_t>(PollIntervalForCount(rule.RepeatCount))) {
                Press(presses, notes);
                hold_.LastPressMs = nowMs;
                pressed = true;
            }
        }
        if (!pressed) ++hold_.Unpressed;
    } else {
        EndHold(notes);
        StartHold(signal, nowMs);  // joined in the middle of a hold: its first line, no press
    }
    Remember(signal, signal.Button, false, hold_.Drives);
}

bool LircReceiver::Holds(std::string_view button, std::string_view remote) const {
    return hold_.Active && hold_.Button == button && hold_.Remote == remote;
}

void LircReceiver::StartHold(const LircSignal& signal, std::uint64_t nowMs) {
    if (!Holds(signal.Button, signal.Remote)) {
        hold_.Button.assign(signal.Button);
        hold_.Remote.assign(signal.Remote);
        hold_.Drives = bindings_.Resolve(signal.Button, signal.Remote);
    }
    hold_.Active = true;
    hold_.Lines = 1;
    hold_.LastPressMs = nowMs;
    hold_.LastLineMs = nowMs;
    hold_.Learned = false;
    hold_.Unpressed = 0;
}

void LircReceiver::Remember(const LircSignal& signal, std::string_view button, bool release, LircMatch drives) {
    if (!last_) {
        last_.emplace();
        last_->Button.reserve(LircMaxLineLength);
        last_->Remote.reserve(LircMaxLineLength);
    }
    last_->Code = signal.Code;
    last_->Count = signal.Count;
    last_->Button.assign(button);
    last_->Remote.assign(signal.Remote);
    last_->Release = release;
    last_->Drives = drives;
    ++signals_;
}

void LircReceiver::Reset() {
    reader_.Reset();
    hold_.Active = false;
    waitingToLearn_ = false;
}

void LircReceiver::SetBindings(LircBindings bindings) {
    bindings_ = std::move(bindings);
    if (hold_.Active) hold_.Drives = bindings_.Resolve(hold_.Button, hold_.Remote);
    if (last_) last_->Drives = bindings_.Resolve(last_->Button, last_->Remote);
}

void LircReceiver::StartLearning() { waitingToLearn_ = true; }

void LircReceiver::CancelLearning() { waitingToLearn_ = false; }

LircLearning LircReceiver::Learning() const {
    if (waitingToLearn_) return LircLearning::WaitingForKey;
    if (hold_.Active && hold_.Learned) return LircLearning::HoldingLearnedKey;
    return LircLearning::Off;
}

std::optional<LircKey> LircReceiver::TakeLearnedKey() { return std::exchange(learned_, std::nullopt); }

}  // namespace telvo::remote
