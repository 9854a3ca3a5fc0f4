#include "engine/ReceiverSetup.h"

#include <utility>

namespace telvo::engine {

void ReceiverSetup::Begin() {
    CancelLearning();
    bindings_ = server_.Bindings();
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
    const bool started = server_.StartLearning({[this](const remote::LearnedKey& key) { Learned(key); },
                                                [this] {
                                                    learningButton_ = remote::NoButton;
                                                    if (OnLearningLost) OnLearningLost();
                                                }});
    if (started) learningButton_ = button;
    return started;
}

void ReceiverSetup::CancelLearning() {
    if (learningButton_ >= remote::ButtonCount) return;
    learningButton_ = remote::NoButton;
    server_.CancelLearning();
}

void ReceiverSetup::Learned(const remote::LearnedKey& key) {
    const remote::ButtonIndex button = std::exchange(learningButton_, remote::NoButton);
    if (button >= remote::ButtonCount) return;
    // Learned again, a button bound to any remote stays so.
    const bool anyRemote = bindings_[button] && bindings_[button]->AnyRemote();
    bindings_.Learn(button, remote::LircBinding{key.Button, anyRemote ? std::string(remote::LircAnyRemote) : key.Remote});
    namedRemotes_[button] = key.Remote;
    if (OnLearned) OnLearned(button);
}

void ReceiverSetup::Apply(std::string_view server) {
    server_.SetServer(server);
    CancelLearning();
    server_.SetBindings(bindings_);
}

}  // namespace telvo::engine
