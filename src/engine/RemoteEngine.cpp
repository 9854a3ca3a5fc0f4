#include "engine/RemoteEngine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace telvo::engine {

RemoteEngine::RemoteEngine(const EnginePorts& ports)
    : keyboardLayout_(ports.Keyboard),
      settings_(ports.Files, ports.SettingsFolder),
      dispatch_(profiles_, applications_, ports.Desktop, ports.Keyboard),
      poll_(ports.Receiver, [this](std::uint8_t code, remote::ReceiverInterface receiverMode) {
          dispatch_.DispatchCode(code, receiverMode);
      }),
      lirc_(ports.Lirc),
      keys_(ports.Keyboard, snapshot_) {
    const auto dispatchButtons = [this](std::span<const remote::ButtonIndex> presses,
                                        std::span<const remote::PressSource> sources) {
        dispatch_.DispatchButtons(presses, sources);
    };
    lirc_.OnPresses = dispatchButtons;
    keys_.OnPresses = dispatchButtons;
    hid_.OnPresses = dispatchButtons;
    dispatch_.Activity = &activity_;
    dispatch_.OnFollowed = [this] { PublishSnapshot(); };
    poll_.OnHoldRepeats = [this](std::uint8_t code, remote::ReceiverInterface mode, int repeats) {
        HoldRepeats(remote::PressSource::Card(code),
                    mode == remote::ReceiverInterface::Plain ? remote::MapCodePlain(code) : remote::MapCodeReadyFlag(code),
                    repeats);
    };
    lirc_.OnHoldRepeats = [this](const remote::LircReadNotes::HoldEnd& end) {
        HoldRepeats(end.Source, end.Button, end.Repeats);
    };
    keys_.OnHoldRepeats = [this](const remote::PressSource& source, remote::ButtonIndex button, int repeats) {
        HoldRepeats(source, button, repeats);
    };
    hid_.OnHoldRepeats = [this](const remote::PressSource& source, remote::ButtonIndex button, int repeats) {
        HoldRepeats(source, button, repeats);
    };
    const auto unbound = [this](const remote::PressSource& source) {
        activity_.Record(ActivityKind::Press, [&](ActivityEvent& event) {
            event.Source = source;
            event.Outcome = PressOutcome::NoButton;
        });
    };
    lirc_.OnUnbound = unbound;
    hid_.OnUnbound = unbound;
    profiles_.OnChanged = [this] {
        dispatch_.ProfilesChanged();
        PublishSnapshot();
    };
    applications_.OnChanged = [this] { PublishSnapshot(); };
}

void RemoteEngine::HoldRepeats(const remote::PressSource& source, remote::ButtonIndex button, int repeats) {
    if (button >= remote::ButtonCount) return;
    activity_.Record(ActivityKind::HoldRepeats, [&](ActivityEvent& event) {
        event.Source = source;
        event.Button = button;
        event.Count = repeats;
    });
}

void RemoteEngine::PublishSnapshot() {
    if (!loading_)
        snapshot_.Publish(
            std::make_shared<const PressSnapshot>(TakePressSnapshot(profiles_, applications_, dispatch_.LastCaption, dispatch_.LastProgram)));
}

StartState RemoteEngine::Start() {
    StartState state;
    bindCaption_ = poll_.BindReceiver();
    state.PollEnabled = poll_.TimerEnabled();
    {
        // One snapshot for the whole file, also when reading it throws.
        loading_ = true;
        struct Loaded {
            RemoteEngine& engine;
            ~Loaded() {
                engine.loading_ = false;
                engine.PublishSnapshot();
            }
        } loaded{*this};
        repeat_ = settings_.Load(profiles_, applications_);
    }
    // The count read is shown in place of the 5 shown before; only a change
    // of what is shown sets the interval.
    if (repeat_.RepeatCount != config::DefaultRepeatCount)
        pollInterval_ = static_cast<unsigned>(remote::PollIntervalForCount(repeat_.RepeatCount));
    feedback_ = settings_.Feedback();
    state.SettingsProblem = settings_.LoadProblem();
    SetRepeatRule();

    const config::LircSettings& lirc = settings_.Lirc();
    lirc_.SetBindings(lirc.Bindings);
    if (!lirc.Server.empty()) lirc_.SetServerFromFile(lirc.Server);
    keys_.SetBindings(settings_.Keys().Bindings);
    hid_.SetBindings(settings_.Hid().Bindings);
    state.Caption = Caption();
    return state;
}

const char* RemoteEngine::Caption() const {
    if (poll_.ReceiverMode == remote::ReceiverInterface::None && !lirc_.Server().empty())
        return remote::ReadyFlagCaption;
    return bindCaption_;
}

void RemoteEngine::SetRepeatCount(int count) {
    repeat_.RepeatCount = count;
    pollInterval_ = static_cast<unsigned>(remote::PollIntervalForCount(count));
    SetRepeatRule();
}

void RemoteEngine::SetDisableRepeat(bool disable) {
    repeat_.DisableRepeat = disable;
    SetRepeatRule();
}

void RemoteEngine::SetRepeatRule() {
    // The count as "Repeat count/s" paces the poll, held in 1..20.
    const remote::RepeatRule rule{std::clamp(repeat_.RepeatCount, remote::MinRepeatCount, remote::MaxRepeatCount),
                                  repeat_.DisableRepeat};
    lirc_.SetRepeatRule(rule);
    keys_.SetRepeatRule(rule);
    hid_.SetRepeatRule(rule);
}

void RemoteEngine::Tick() { poll_.Button1Click(repeat_.DisableRepeat); }

void RemoteEngine::Save() {
    settings_.SaveSettings(profiles_, applications_, repeat_,
                           config::LircSettings{lirc_.Server(), lirc_.Bindings()},
                           config::KeySettings{keys_.Bindings()}, config::HidSettings{hid_.Bindings()}, feedback_);
}

// Turns a failed save into its message, so the caller can show it without handling exceptions;
// nothing returned means the save succeeded.
std::optional<std::string> RemoteEngine::EndSession() {
    try {
        Save();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void RemoteEngine::Stop() {
    dispatch_.Stop();
    lirc_.Stop();
    keys_.Stop();
    hid_.Stop();
}

}  // namespace telvo::engine
