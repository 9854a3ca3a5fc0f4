#include "engine/KeyDecision.h"

#include "remote/ReceiverPoll.h"

namespace telvo::engine {

using remote::ButtonIndex;
using remote::HookKeyEvent;
using remote::KeyForegroundPort;
using remote::KeyTable;
using remote::NoButton;

bool WouldAct(const PressSnapshot& snapshot, std::string_view caption, std::string_view program, ButtonIndex button) {
    if (button >= remote::ButtonCount) return false;
    if (!snapshot.ByProgram) program = {};
    int current = snapshot.CurrentProfile;
    const bool moved = caption != snapshot.LastCaption || (snapshot.ByProgram && program != snapshot.LastProgram);
    if (moved && !snapshot.Profiles.empty()) {
        // The dispatch's follow, on the copy: ProfileList::FindProfile.
        current = -1;
        for (std::size_t i = 0; i < snapshot.Profiles.size(); ++i) {
            if (config::MatchProfileName(snapshot.Profiles[i].Name, caption, program)) {
                current = static_cast<int>(i);
                break;
            }
        }
    }
    if (current >= 0 && static_cast<std::size_t>(current) < snapshot.Profiles.size()) {
        if (snapshot.Profiles[static_cast<std::size_t>(current)].Sequences.test(button)) return true;
        if (!snapshot.LaunchWhileProfile) return false;
    }
    return snapshot.Programs.test(button);
}

KeyDecision::KeyDecision(const PressSnapshotSlot& snapshots) : snapshots_(snapshots) {
    for (std::atomic<ButtonIndex>& entry : table_) entry.store(NoButton, std::memory_order_relaxed);
}

void KeyDecision::SetTable(const KeyTable& table) {
    // Entry by entry: a press meanwhile sees its own key old or new, never
    // anything else.
    for (std::size_t i = 0; i < KeyTable::Size; ++i) table_[i].store(table.At(i), std::memory_order_relaxed);
    anyBound_.store(!table.Empty(), std::memory_order_relaxed);
}

void KeyDecision::SetRepeatRule(remote::RepeatRule rule) {
    repeatCount_.store(rule.RepeatCount, std::memory_order_relaxed);
    disableRepeat_.store(rule.DisableRepeat, std::memory_order_relaxed);
}

bool KeyDecision::OnKey(const HookKeyEvent& event, KeyForegroundPort& front, remote::KeyPressSink& sink) {
    // The program's own keys count for nothing, not even for a hold: a
    // sequence that types the held key leaves its hold as it was.
    if (event.OwnKey) return false;
    if (event.Up) return OnRelease(event, sink);
    if (hold_.Active && hold_.Key == event.Key) return OnRepeat(event, sink);
    return OnPress(event, front, sink);
}

void KeyDecision::EndHold(remote::KeyPressSink& sink) {
    if (!hold_.Active) return;
    hold_.Active = false;
    if (hold_.Taken && !hold_.Learned && hold_.Idle > 0) sink.HeldWithoutPress(hold_.Button, hold_.Idle);
}

bool KeyDecision::OnRelease(const HookKeyEvent& event, remote::KeyPressSink& sink) {
    if (hold_.Active && hold_.Key == event.Key) EndHold(sink);
    const std::size_t index = KeyTable::Index(event.Key);
    if (!takenDown_.test(index)) return false;
    takenDown_.reset(index);
    return true;
}

bool KeyDecision::OnPress(const HookKeyEvent& event, KeyForegroundPort& front, remote::KeyPressSink& sink) {
    EndHold(sink);  // a press of another key ends the hold
    const std::size_t index = KeyTable::Index(event.Key);
    const ButtonIndex button = table_[index].load(std::memory_order_relaxed);
    const bool learning = learning_.load(std::memory_order_relaxed);
    if (button == NoButton && !learning) {
        takenDown_.reset(index);
        return false;
    }
    if (learning && !remote::NeverLearned(event.Key.VirtualKey) &&
        front.WhatIsInFront() == KeyForegroundPort::Front::ReceiverWindow && !front.ModifierDown()) {
        // Claimed here, so a learning cancelled meanwhile takes nothing.
        bool expected = true;
        if (learning_.compare_exchange_strong(expected, false, std::memory_order_relaxed)) {
            StartHold(event, NoButton, true, true);
            takenDown_.set(index);
            sink.Learned(event.Key);
            return true;
        }
    }
    if (button == NoButton) {
        takenDown_.reset(index);
        return false;
    }
    const bool taken = Decide(button, front);
    StartHold(event, button, taken, false);
    takenDown_[index] = taken;
    if (taken) sink.Pressed(button);
    return taken;
}

bool KeyDecision::Decide(ButtonIndex button, KeyForegroundPort& front) {
    // Ctrl+F stays Ctrl+F where f is bound; the program's own windows
    // ("Record keys", the Receiver window) get every key.
    if (front.ModifierDown()) return false;
    if (front.WhatIsInFront() != KeyForegroundPort::Front::Other) return false;
    const std::shared_ptr<const PressSnapshot> snapshot = snapshots_.Current();
    const std::string_view caption = front.Caption();
    // The program file is read only while a profile is named after one.
    const std::string_view program = snapshot->ByProgram ? front.ProgramName() : std::string_view();
    return WouldAct(*snapshot, caption, program, button);
}

void KeyDecision::StartHold(const HookKeyEvent& event, ButtonIndex button, bool taken, bool learned) {
    hold_.Active = true;
    hold_.Key = event.Key;
    hold_.Button = button;
    hold_.Taken = taken;
    hold_.Learned = learned;
    hold_.Repeats = 0;
    hold_.Idle = 0;
    hold_.LastPressTime = event.Time;
}

bool KeyDecision::OnRepeat(const HookKeyEvent& event, remote::KeyPressSink& sink) {
    if (!hold_.Taken) return false;
    if (hold_.Learned) return true;
    if (hold_.Repeats < KeySwallowedRepeats) {
        ++hold_.Repeats;
        ++hold_.Idle;
        return true;
    }
    if (disableRepeat_.load(std::memory_order_relaxed)) {
        ++hold_.Idle;
        return true;
    }
    const int interval = remote::PollIntervalForCount(repeatCount_.load(std::memory_order_relaxed));
    // Signed, so that a time before the last press (an injected event with
    // a time of its own) presses nothing, and the tick's wrap counts right.
    const auto since = static_cast<std::int32_t>(event.Time - hold_.LastPressTime);
    if (since >= interval) {
        hold_.LastPressTime = event.Time;
        sink.Pressed(hold_.Button);
    } else {
        ++hold_.Idle;
    }
    return true;
}

bool HookWatchdog::Start(std::uint32_t nowTick) {
    started_ = true;
    installed_ = port_.Install();
    lastCall_ = nowTick;
    return installed_;
}

bool HookWatchdog::Check(std::uint32_t nowTick) {
    if (!started_) return false;
    if (installed_) {
        const std::uint32_t input = port_.LastInputTime();
        const bool newer = static_cast<std::int32_t>(input - lastCall_) > 0;
        const bool settled = static_cast<std::int32_t>(nowTick - input) >= static_cast<std::int32_t>(HookWatchdogGraceMs);
        if (!newer || !settled) return false;
    }
    // Removed by Windows, or never put in: the new hook goes in before the
    // old one (if any) comes out.
    if (!port_.Install()) {
        installed_ = false;
        return false;
    }
    installed_ = true;
    lastCall_ = nowTick;
    ++reinstalls_;
    return true;
}

void HookWatchdog::Stop() {
    if (started_ && installed_) port_.Remove();
    started_ = installed_ = false;
}

}  // namespace telvo::engine
