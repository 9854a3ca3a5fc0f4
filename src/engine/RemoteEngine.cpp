#include "engine/RemoteEngine.h"

#include <algorithm>
#include <exception>
#include <vector>
#include <system_error>

namespace telvo::engine {

RemoteEngine::RemoteEngine(const EnginePorts& ports)
    : keyboardLayout_(ports.Keyboard),
      lircPort_(ports.Lirc),
      settings_(ports.Files, ports.SettingsFolder),
      dispatch_(profiles_, applications_, ports.Desktop, ports.Keyboard),
      poll_(ports.Receiver, [this](std::uint8_t code, remote::ReceiverInterface receiverMode) {
          dispatch_.DispatchCode(code, receiverMode);
      }),
      lircLink_(ports.Lirc) {
    lircPort_.SetEvents(*this);
}

StartState RemoteEngine::Start() {
    StartState state;
    state.Caption = poll_.BindReceiver();
    state.PollEnabled = poll_.TimerEnabled();
    repeat_ = settings_.Load(profiles_, applications_);
    // The count read is shown in place of the 5 shown before; only a change
    // of what is shown sets the interval.
    if (repeat_.RepeatCount != config::DefaultRepeatCount)
        pollInterval_ = static_cast<unsigned>(remote::PollIntervalForCount(repeat_.RepeatCount));
    state.SettingsProblem = settings_.LoadProblem();

    const config::LircSettings& lirc = settings_.Lirc();
    lircReceiver_.SetBindings(lirc.Bindings);
    if (!lirc.Server.empty()) {
        if (poll_.ReceiverMode == remote::ReceiverInterface::None) state.Caption = remote::ReadyFlagCaption;
        lircLink_.SetServer(lirc.Server);
        LircStateChanged();
    }
    return state;
}

void RemoteEngine::SetRepeatCount(int count) {
    repeat_.RepeatCount = count;
    pollInterval_ = static_cast<unsigned>(remote::PollIntervalForCount(count));
}

void RemoteEngine::SetDisableRepeat(bool disable) { repeat_.DisableRepeat = disable; }

void RemoteEngine::Tick() { poll_.Button1Click(repeat_.DisableRepeat); }

void RemoteEngine::Save() {
    settings_.SaveSettings(profiles_, applications_, repeat_,
                           config::LircSettings{lircLink_.Server(), lircReceiver_.Bindings()});
}

std::optional<std::string> RemoteEngine::EndSession() {
    try {
        Save();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void RemoteEngine::Stop() {
    stopped_ = true;
    dispatch_.Stop();
    lircLink_.Stop();
}

std::uint32_t RemoteEngine::LircRetrySeconds() {
    if (lircLink_.State() != remote::LircLinkState::Waiting) return 0;
    const std::uint64_t now = lircPort_.NowMs();
    const std::uint64_t at = lircLink_.RetryAtMs();
    return at > now ? static_cast<std::uint32_t>((at - now + 999) / 1000) : 0;
}

void RemoteEngine::LircConnected() {
    lircReceiver_.Reset();
    lircLink_.Connected();
    LircStateChanged();
}

void RemoteEngine::LircFailed() {
    lircReceiver_.Reset();
    lircLink_.Failed();
    LircStateChanged();
}

void RemoteEngine::LircReceived(std::string_view bytes) {
    if (stopped_) return;
    // The repeat settings as they are now; the count as "Repeat count/s"
    // paces the poll, held in 1..20.
    const remote::RepeatRule rule{std::clamp(repeat_.RepeatCount, remote::MinRepeatCount, remote::MaxRepeatCount),
                                  repeat_.DisableRepeat};
    // A list of its own per read: carrying out a press lets messages run, and
    // with them the next read.
    std::vector<remote::ButtonIndex> presses;
    lircReceiver_.Receive(bytes, lircPort_.NowMs(), rule, presses);
    dispatch_.DispatchButtons(presses);
}

void RemoteEngine::LircWake() {
    lircLink_.Wake();
    LircStateChanged();
}

void RemoteEngine::LircResumed() {
    lircLink_.Resumed();
    LircStateChanged();
}

void RemoteEngine::LircStateChanged() {
    if (OnLircStateChanged) OnLircStateChanged();
}

}  // namespace telvo::engine
