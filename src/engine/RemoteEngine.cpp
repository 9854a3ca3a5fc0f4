#include "engine/RemoteEngine.h"

#include <exception>
#include <system_error>

namespace telvo::engine {

RemoteEngine::RemoteEngine(const EnginePorts& ports)
    : keyboardLayout_(ports.Keyboard),
      settings_(ports.Files, ports.SettingsFolder),
      dispatch_(profiles_, applications_, ports.Desktop, ports.Keyboard),
      poll_(ports.Receiver, [this](std::uint8_t code, remote::ReceiverInterface receiverMode) {
          dispatch_.DispatchCode(code, receiverMode);
      }) {}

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
    return state;
}

void RemoteEngine::SetRepeatCount(int count) {
    repeat_.RepeatCount = count;
    pollInterval_ = static_cast<unsigned>(remote::PollIntervalForCount(count));
}

void RemoteEngine::SetDisableRepeat(bool disable) { repeat_.DisableRepeat = disable; }

void RemoteEngine::Tick() { poll_.Button1Click(repeat_.DisableRepeat); }

void RemoteEngine::Save() { settings_.SaveSettings(profiles_, applications_, repeat_); }

std::optional<std::string> RemoteEngine::EndSession() {
    try {
        Save();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void RemoteEngine::Stop() { dispatch_.Stop(); }

}  // namespace telvo::engine
