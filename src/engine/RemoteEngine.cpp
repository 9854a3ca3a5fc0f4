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
      lircPort_(ports.Lirc),
      settings_(ports.Files, ports.SettingsFolder),
      dispatch_(profiles_, applications_, ports.Desktop, ports.Keyboard),
      poll_(ports.Receiver, [this](std::uint8_t code, remote::ReceiverInterface receiverMode) {
          dispatch_.DispatchCode(code, receiverMode);
      }),
      lircLink_(ports.Lirc) {
    lircPort_.SetEvents(*this);
    profiles_.OnChanged = [this] { PublishPresses(); };
    applications_.OnChanged = [this] { PublishPresses(); };
}

void RemoteEngine::PublishPresses() {
    if (!loading_) presses_.Publish(std::make_shared<const PressSnapshot>(TakePressSnapshot(profiles_, applications_)));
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
                engine.PublishPresses();
            }
        } loaded{*this};
        repeat_ = settings_.Load(profiles_, applications_);
    }
    // The count read is shown in place of the 5 shown before; only a change
    // of what is shown sets the interval.
    if (repeat_.RepeatCount != config::DefaultRepeatCount)
        pollInterval_ = static_cast<unsigned>(remote::PollIntervalForCount(repeat_.RepeatCount));
    state.SettingsProblem = settings_.LoadProblem();

    const config::LircSettings& lirc = settings_.Lirc();
    lircReceiver_.SetBindings(lirc.Bindings);
    if (!lirc.Server.empty()) {
        lircLink_.SetServer(lirc.Server);
        LircStateChanged();
    }
    state.Caption = Caption();
    return state;
}

const char* RemoteEngine::Caption() const {
    if (poll_.ReceiverMode == remote::ReceiverInterface::None && !lircLink_.Server().empty())
        return remote::ReadyFlagCaption;
    return bindCaption_;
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
    EndLearningUnheard();
}

std::uint32_t RemoteEngine::LircRetrySeconds() {
    if (lircLink_.State() != remote::LircLinkState::Waiting) return 0;
    const std::uint64_t now = lircPort_.NowMs();
    const std::uint64_t at = lircLink_.RetryAtMs();
    return at > now ? static_cast<std::uint32_t>((at - now + 999) / 1000) : 0;
}

namespace {

// Server='s text as the link keeps it: without the blanks around it.
std::string_view TrimmedServer(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

void RemoteEngine::SetLircServer(std::string_view text) {
    const std::string_view server = TrimmedServer(text);
    if (!server.empty() && !remote::ParseLircServerAddress(server)) {
        throw std::invalid_argument("\"" + std::string(server) +
                                    "\" is not the address of a LIRC server. Write a host name, an IPv4 address "
                                    "or an IPv6 address in brackets, each with :port when the port is not 8765 "
                                    "(localhost, 192.168.1.20:8765, [::1]), or nothing for no server");
    }
    if (stopped_) return;
    const remote::LircLinkState state = lircLink_.State();
    const bool standing = state == remote::LircLinkState::Connected || state == remote::LircLinkState::Connecting;
    if (server == lircLink_.Server() && (standing || server.empty())) return;
    lircLink_.SetServer(server);
    LircStateChanged();
}

void RemoteEngine::SetLircBindings(remote::LircBindings bindings) { lircReceiver_.SetBindings(std::move(bindings)); }

void RemoteEngine::BeginLircSetup() {
    CancelLearning();
    setup_ = LircSetup{lircReceiver_.Bindings(), {}};
}

void RemoteEngine::ForgetLircBinding(remote::ButtonIndex button) {
    if (button >= remote::ButtonCount) return;
    setup_.Bindings.Set(button, std::nullopt);
    setup_.NamedRemotes[button].clear();
}

bool RemoteEngine::SetLircAnyRemote(remote::ButtonIndex button, bool anyRemote) {
    if (button >= remote::ButtonCount || !setup_.Bindings[button]) return false;
    const remote::LircBinding binding = *setup_.Bindings[button];
    if (binding.AnyRemote() == anyRemote) return true;
    std::string& named = setup_.NamedRemotes[button];
    if (anyRemote) {
        named = binding.Remote;
        setup_.Bindings.Set(button, remote::LircBinding{binding.Button, std::string(remote::LircAnyRemote)});
        return true;
    }
    std::string remoteName = named;
    const std::optional<remote::LircLastSignal>& last = lircReceiver_.LastSignal();
    if (remoteName.empty() && last && last->Button == binding.Button) remoteName = last->Remote;
    if (remoteName.empty()) return false;
    setup_.Bindings.Set(button, remote::LircBinding{binding.Button, remoteName});
    return true;
}

bool RemoteEngine::CanLearn() const { return !stopped_ && lircLink_.State() == remote::LircLinkState::Connected; }

bool RemoteEngine::StartLearning(remote::ButtonIndex button) {
    if (button >= remote::ButtonCount || !CanLearn()) return false;
    learningButton_ = button;
    lircReceiver_.StartLearning();
    return true;
}

void RemoteEngine::EndLearningUnheard() {
    if (learningButton_ >= remote::ButtonCount || CanLearn()) return;
    CancelLearning();
    if (OnLearningEnded) OnLearningEnded();
}

void RemoteEngine::CancelLearning() {
    learningButton_ = remote::NoButton;
    lircReceiver_.CancelLearning();
}

bool RemoteEngine::Learned(const remote::LircKey& key) {
    const remote::ButtonIndex button = std::exchange(learningButton_, remote::NoButton);
    if (button >= remote::ButtonCount) return false;
    // Learned again, a button bound to any remote stays so.
    const bool anyRemote = setup_.Bindings[button] && setup_.Bindings[button]->AnyRemote();
    setup_.Bindings.Learn(button, remote::LircBinding{key.Button, anyRemote ? std::string(remote::LircAnyRemote) : key.Remote});
    setup_.NamedRemotes[button] = key.Remote;
    return true;
}

void RemoteEngine::ApplyLircSetup(std::string_view server) {
    SetLircServer(server);
    CancelLearning();
    SetLircBindings(setup_.Bindings);
}

void RemoteEngine::CancelLircSetup() {
    CancelLearning();
    setup_ = LircSetup{lircReceiver_.Bindings(), {}};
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
    const std::uint64_t signals = lircReceiver_.Signals();
    lircReceiver_.Receive(bytes, lircPort_.NowMs(), rule, presses);
    bool learned = false;
    if (const std::optional<remote::LircKey> key = lircReceiver_.TakeLearnedKey()) learned = Learned(*key);
    dispatch_.DispatchButtons(presses);
    if ((learned || lircReceiver_.Signals() != signals) && OnLircSignal) OnLircSignal();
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
    // A learning waits for a key of the connection that stood when it began.
    EndLearningUnheard();
    if (OnLircStateChanged) OnLircStateChanged();
}

}  // namespace telvo::engine
