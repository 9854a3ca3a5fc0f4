// The Receiver window's edit of the receivers' settings: a copy of the LIRC
// server's bindings, of the keyboard keys' and of the HID usages' bindings that the window
// changes (forget, any remote, learn) and Apply puts in force with the
// server's text (OK); Cancel drops it (Cancel, Close, Escape), so nothing
// the user did in the window counts before OK. It also answers what drives a
// button by the copy, so the window decides nothing of it. The window owns
// it and drives it; the receivers outlive it.
#pragma once

#include "engine/Activity.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HidReceiver.h"
#include "engine/KeyboardReceiver.h"
#include "remote/HidBindings.h"
#include "remote/KeyBindings.h"
#include "remote/LircServer.h"

namespace telvo::engine {

// Which receiver a learned key came from.
enum class LearnedFrom : std::uint8_t { Server, Keyboard, Hid };

class ReceiverSetup {
public:
    ReceiverSetup(remote::LircServer& server, KeyboardReceiver& keys, HidReceiver& hid)
        : server_(server), keys_(keys), hid_(hid) {}
    ReceiverSetup(const ReceiverSetup&) = delete;
    ReceiverSetup& operator=(const ReceiverSetup&) = delete;
    ~ReceiverSetup() { CancelLearning(); }

    // Starts an edit: the copy is the bindings in force, nothing is learned.
    void Begin();
    const remote::LircBindings& Bindings() const { return bindings_; }
    const remote::KeyBindings& Keys() const { return keyCopy_; }
    const remote::HidBindings& Hid() const { return hidCopy_; }
    // The standard names that drive a button by the copy (a binding to any
    // remote can take one from it), as LircBindings::Resolve decides.
    std::vector<std::string_view> StandardNamesDriving(remote::ButtonIndex button) const;
    // Removes a button's bindings from the copy: the server's, the key and
    // the HID usage.
    void Forget(remote::ButtonIndex button);
    // Binds a button of the copy by its binding's button name alone, from
    // any remote (for a remote whose name changes), or again to the remote
    // named before (the one it had, else the last signal's of that name).
    // False when the button has no binding, or no remote is known to go back
    // to: then nothing changes.
    bool SetAnyRemote(remote::ButtonIndex button, bool anyRemote);

    // Whether the text typed for the server differs from the server in use
    // (blanks around it do not count): keys are learned from the one in use.
    bool ServerChanged(std::string_view typed) const;
    // Whether a key can be learned now: a receiver can hear one.
    bool CanLearn() const { return server_.CanLearn() || keys_.CanLearn() || hid_.CanLearn(); }
    // Why not, for the line under Learn: the server's reason while an
    // address is set, else the keyboard's, else the HID remotes'.
    std::string WhyNotLearn() const {
        if (!server_.Server().empty()) return server_.WhyNotLearn();
        std::string why = keys_.WhyNotLearn();
        return why.empty() ? hid_.WhyNotLearn() : why;
    }
    // Learning: the next key heard, from the server, the keyboard or a HID
    // remote, whichever comes first, is bound to button in the copy, and moved
    // there from every other button of its kind (LircBindings::Learn,
    // KeyBindings::Learn, HidBindings::Learn); a
    // button bound to any remote stays so, and a button keeps its binding of
    // the other kind. Until then nothing is pressed, and the learned key's
    // whole hold presses nothing either. OnLearned tells when it came.
    // Refused (false, nothing changes) while CanLearn is false.
    bool StartLearning(remote::ButtonIndex button);
    // Stops waiting for a key (Escape, "Cancel learning", the window hidden).
    void CancelLearning();
    // The button waiting for its key, NoButton when none is.
    remote::ButtonIndex LearningButton() const { return learningButton_; }
    // The button, and the receiver its key came from.
    std::function<void(remote::ButtonIndex, LearnedFrom)> OnLearned;
    // Learning ended without a key because no key can come any more: the
    // connection was lost or closed (and no keyboard key nor HID usage is
    // awaited), or the program ends.
    std::function<void()> OnLearningLost;
    // Where a key learned is told (none for no log).
    ActivityLog* Activity = nullptr;

    // OK: the server's text and the copy in force at once, learning
    // stopped. Throws std::invalid_argument, changing nothing, for a
    // server's text that is no address.
    void Apply(std::string_view server);
    // Cancel: learning stopped, the copy is the bindings in force again.
    void Cancel() { Begin(); }

private:
    void Learned(const remote::LearnedKey& key);
    void LearnedKey(const remote::KeyName& key);
    void LearnedUsage(remote::HidUsage usage);
    void LostServer();

    remote::LircServer& server_;
    KeyboardReceiver& keys_;
    HidReceiver& hid_;
    remote::LircBindings bindings_;
    remote::KeyBindings keyCopy_;
    remote::HidBindings hidCopy_;
    // The remote each binding of the copy had before it was bound to any
    // remote (empty: none known).
    std::array<std::string, remote::ButtonCount> namedRemotes_;
    remote::ButtonIndex learningButton_ = remote::NoButton;
    // Which receivers wait for the learning's key.
    bool serverLearning_ = false;
    bool keysLearning_ = false;
    bool hidLearning_ = false;
};

}  // namespace telvo::engine
