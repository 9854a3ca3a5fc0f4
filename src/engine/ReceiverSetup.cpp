#include "engine/ReceiverSetup.h"

#include <utility>

namespace telvo::engine {

void ReceiverSetup::Begin() {
    CancelLearning();
    // Also ends the hold of a key learned in the edit before.
    keys_.CancelLearning();
    bindings_ = server_.Bindings();
    keyCopy_ = keys_.Bindings();
    hidCopy_ = hid_.Bindings();
    namedRemotes_ = {};
}

std::vector<std::string_view> ReceiverSetup::StandardNamesDriving(remote::ButtonIndex button) const {
    std::vector<std::string_view> names;
    // A name from a remote no binding names: only a binding to any remote
    // can take it from its button.
    for (const remote::LircStandardName& standard : remote::StandardNamesOf(button))
        if (bindings_.Resolve(standard.Name, {}).Kind == remote::LircMatchKind::StandardName)
            names.push_back(standard.Name);
    return names;
}

void ReceiverSetup::Forget(remote::ButtonIndex button) {
    if (button >= remote::ButtonCount) return;
    bindings_.Set(button, std::nullopt);
    keyCopy_.Set(button, std::nullopt);
    hidCopy_.Set(button, std::nullopt);
    namedRemotes_[button].clear();
}

bool ReceiverSetup::SetAnyRemote(remote::ButtonIndex button, bool anyRemote) {
    if (button >= remote::ButtonCount || !bindings_[button]) return false;
    const remote::LircBinding binding = *bindings_[button];
    if (binding.AnyRemote() == anyRemote) return true;
    std::string& named = namedRemotes_[button];
    if (anyRemote) {
        named = binding.Remote;
        bindings_.Set(button, remote::LircBinding{binding.Button, std::string(remote::LircAnyRemote)});
        return true;
    }
    std::string remoteName = named.empty() ? server_.LastRemoteOf(binding.Button) : named;
    if (remoteName.empty()) return false;
    bindings_.Set(button, remote::LircBinding{binding.Button, remoteName});
    return true;
}

bool ReceiverSetup::ServerChanged(std::string_view typed) const {
    return remote::TrimmedLircServer(typed) != server_.Server();
}

bool ReceiverSetup::StartLearning(remote::ButtonIndex button) {
    if (button >= remote::ButtonCount) return false;
    CancelLearning();
    serverLearning_ = server_.CanLearn() &&
                      server_.StartLearning({[this](const remote::LearnedKey& key) { Learned(key); }, [this] { LostServer(); }});
    keysLearning_ = keys_.CanLearn() && keys_.StartLearning([this](const remote::KeyName& key) { LearnedKey(key); });
    hidLearning_ = hid_.CanLearn() && hid_.StartLearning([this](remote::HidUsage usage) { LearnedUsage(usage); });
    if (serverLearning_ || keysLearning_ || hidLearning_) learningButton_ = button;
    return learningButton_ == button;
}

void ReceiverSetup::CancelLearning() {
    learningButton_ = remote::NoButton;
    if (std::exchange(serverLearning_, false)) server_.CancelLearning();
    if (std::exchange(keysLearning_, false)) keys_.CancelLearning();
    if (std::exchange(hidLearning_, false)) hid_.CancelLearning();
}

void ReceiverSetup::LostServer() {
    serverLearning_ = false;
    // A key of the keyboard or a HID usage can still come.
    if (keysLearning_ || hidLearning_) return;
    learningButton_ = remote::NoButton;
    if (OnLearningLost) OnLearningLost();
}

void ReceiverSetup::LearnedKey(const remote::KeyName& key) {
    keysLearning_ = false;
    const remote::ButtonIndex button = learningButton_;
    // The first key counts: the server waits no more.
    CancelLearning();
    if (button >= remote::ButtonCount) return;
    keyCopy_.Learn(button, key);
    if (Activity != nullptr)
        Activity->Record(ActivityKind::Learned, [&](ActivityEvent& event) {
            event.Source = remote::PressSource::Key(remote::FormatKeyName(key));
            event.Button = button;
        });
    if (OnLearned) OnLearned(button, LearnedFrom::Keyboard);
}

void ReceiverSetup::LearnedUsage(remote::HidUsage usage) {
    hidLearning_ = false;
    const remote::ButtonIndex button = learningButton_;
    // The first key counts: the others wait no more.
    CancelLearning();
    if (button >= remote::ButtonCount) return;
    hidCopy_.Learn(button, usage);
    if (Activity != nullptr)
        Activity->Record(ActivityKind::Learned, [&](ActivityEvent& event) {
            event.Source = remote::PressSource::Hid(remote::FormatHidUsage(usage));
            event.Button = button;
        });
    if (OnLearned) OnLearned(button, LearnedFrom::Hid);
}

void ReceiverSetup::Learned(const remote::LearnedKey& key) {
    serverLearning_ = false;
    const remote::ButtonIndex button = learningButton_;
    CancelLearning();
    if (button >= remote::ButtonCount) return;
    // Learned again, a button bound to any remote stays so.
    const bool anyRemote = bindings_[button] && bindings_[button]->AnyRemote();
    bindings_.Learn(button, remote::LircBinding{key.Button, anyRemote ? std::string(remote::LircAnyRemote) : key.Remote});
    namedRemotes_[button] = key.Remote;
    if (Activity != nullptr)
        Activity->Record(ActivityKind::Learned, [&](ActivityEvent& event) {
            event.Source = remote::PressSource::Lirc(key.Button, key.Remote);
            event.Button = button;
        });
    if (OnLearned) OnLearned(button, LearnedFrom::Server);
}

void ReceiverSetup::Apply(std::string_view server) {
    server_.SetServer(server);
    CancelLearning();
    server_.SetBindings(bindings_);
    keys_.SetBindings(keyCopy_);
    hid_.SetBindings(hidCopy_);
}

}  // namespace telvo::engine
