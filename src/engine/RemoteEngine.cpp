#include "engine/RemoteEngine.h"

#include <exception>
#include <system_error>

namespace telvo::engine {

RemoteEngine::RemoteEngine(const EnginePorts& ports, config::ProfileView& view)
    : settings_(ports.Files, ports.SettingsFolder),
      profiles_(view),
      dispatch_(profiles_, applications_, ports.Desktop, ports.Keyboard),
      poll_(ports.Receiver, [this](std::uint8_t code, remote::ReceiverInterface receiverMode) {
          dispatch_.DispatchCode(code, receiverMode);
      }) {}

StartState RemoteEngine::Start() {
    StartState state;
    state.Caption = poll_.BindReceiver();
    state.PollEnabled = poll_.TimerEnabled();
    state.Repeat = settings_.Load(profiles_, applications_);
    state.SettingsProblem = settings_.LoadProblem();
    return state;
}

void RemoteEngine::Tick(bool disableRepeat) { poll_.Button1Click(disableRepeat); }

void RemoteEngine::Save(const config::RepeatSettings& repeat) { settings_.SaveSettings(profiles_, applications_, repeat); }

std::optional<std::string> RemoteEngine::EndSession(const config::RepeatSettings& repeat) {
    try {
        Save(repeat);
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void RemoteEngine::Stop() { dispatch_.Stop(); }

}  // namespace telvo::engine
