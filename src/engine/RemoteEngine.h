// The program without its windows: the receivers (the card's library,
// polled, and a LIRC server, read as its lines arrive), the dispatch of every
// press, the profile list, the application table, the repeat settings and
// remote.ini. The main window shows it and hands every
// action of the user to it in one line; tests drive it with fake ports.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/ApplicationTable.h"
#include "config/ProfileList.h"
#include "config/Settings.h"
#include "config/SettingsFilePort.h"
#include "engine/ButtonDispatch.h"
#include "engine/PressSnapshot.h"
#include "keys/KeyboardPort.h"
#include "remote/DesktopPort.h"
#include "remote/LircConnectionPort.h"
#include "remote/LircLink.h"
#include "remote/LircReceiver.h"
#include "remote/ReceiverPoll.h"
#include "remote/ReceiverPort.h"

namespace telvo::engine {

// What the program reaches the system through. The real program passes the
// Win32 adapters; tests pass fakes. All of them outlive the engine.
struct EnginePorts {
    remote::ReceiverLibraryPort& Receiver;
    keys::KeyboardPort& Keyboard;
    remote::DesktopPort& Desktop;
    config::SettingsFilePort& Files;
    remote::LircConnectionPort& Lirc;
    std::string SettingsFolder;  // the folder of remote.ini, ending with its separator
};

// What the main window shows once the engine has started.
struct StartState {
    // The outcome of the card's binding; "Telvo Remote" instead of "connect
    // failed!" when a LIRC server is set, since the program is usable then.
    const char* Caption = remote::ConnectFailedCaption;
    bool PollEnabled = false;                            // whether Timer1 runs
    // remote.ini existed but could not be read: why, and what the program
    // does about it, for the error box once the windows exist.
    std::optional<std::string> SettingsProblem;
};

class RemoteEngine : private remote::LircConnectionEvents {
public:
    // The profile list is shown by no window until one attaches itself
    // (Profiles().AttachView).
    explicit RemoteEngine(const EnginePorts& ports);
    RemoteEngine(const RemoteEngine&) = delete;
    RemoteEngine& operator=(const RemoteEngine&) = delete;

    // The start, in this order: the receiver library is bound (its interface
    // chosen, the ready-flag reset), then remote.ini is read once and fills
    // the profile list (the first profile current and shown), the
    // application table, the repeat settings and the LIRC settings (the
    // defaults, and a SettingsProblem, when the file is there but cannot be
    // read); then the LIRC server, if one is set, is connected to.
    StartState Start();

    // The repeat settings: "Repeat count/s" as the user last set it (the
    // count as typed, not clamped) and "Disable key-repeat".
    const config::RepeatSettings& Repeat() const { return repeat_; }
    void SetRepeatCount(int count);
    void SetDisableRepeat(bool disable);
    // The poll timer's interval: 100 ms from the start, 1000 div the count
    // (held in 1..20) once a count other than the shown 5 was read at start
    // or the user set one.
    unsigned PollInterval() const { return pollInterval_; }

    // One poll tick: reads at most one code and carries out an accepted press.
    void Tick();

    // The close of the main window (its Close button, the tray menu's
    // "Unload"): writes remote.ini whole. Throws std::system_error when it
    // cannot; everything stays in memory, and the program goes on.
    void Save();
    // The end of the Windows session: writes remote.ini like Save, but the
    // session ends whatever happens, so a failure is returned (its message)
    // instead of thrown, for the window to show.
    std::optional<std::string> EndSession();
    // The program ends (after a save, or without one when the user chose so):
    // the sequence being typed ends at its next step (its held modifiers
    // released), presses waiting for it are dropped, no later press is
    // carried out, so nothing more is typed into the user's programs once
    // they asked the program to end, and the LIRC server is let go.
    void Stop();

    // The main window's caption: the outcome of the card's binding, or
    // "Telvo Remote" without the card while a LIRC server is set.
    const char* Caption() const;

    // The LIRC server of Server= (empty for none), its link and the bindings
    // of its remotes' keys; they are saved with the rest.
    const std::string& LircServer() const { return lircLink_.Server(); }
    remote::LircLinkState LircState() const { return lircLink_.State(); }
    // Seconds until the next try while the link waits (rounded up), else 0.
    std::uint32_t LircRetrySeconds();
    const remote::LircBindings& LircBindings() const { return lircReceiver_.Bindings(); }
    // The last well-formed line of the server (none before the first); what
    // it drives by the bindings in force.
    const std::optional<remote::LircLastSignal>& LircLastSignal() const { return lircReceiver_.LastSignal(); }
    // A new server, connected to at once (the old connection closed): text
    // as Server= takes it, empty for none. The same server again keeps a
    // connection that stands or is being made; one that waits is tried now.
    // Throws std::invalid_argument, changing nothing, for text that is no
    // address.
    void SetLircServer(std::string_view text);
    // New bindings, in force at once (a hold in progress follows them).
    void SetLircBindings(remote::LircBindings bindings);
    // Called whenever LircState changes (and when a new server is set).
    std::function<void()> OnLircStateChanged;
    // Called after a read that brought a new signal or a learned key.
    std::function<void()> OnLircSignal;

    // The Receiver window's edit of the LIRC settings: a copy of the
    // bindings that the window changes (forget, any remote, learn) and
    // ApplyLircSetup puts in force with the server's text (OK);
    // CancelLircSetup drops it (Cancel, Close, Escape), so nothing the user
    // did in the window counts before OK.
    // Starts an edit: the copy is the bindings in force, nothing is learned.
    void BeginLircSetup();
    const remote::LircBindings& LircSetupBindings() const { return setup_.Bindings; }
    // Removes a button's binding from the copy.
    void ForgetLircBinding(remote::ButtonIndex button);
    // Binds a button of the copy by its binding's button name alone, from
    // any remote (for a remote whose name changes), or again to the remote
    // named before (the one it had, else the last signal's of that name).
    // False when the button has no binding, or no remote is known to go back
    // to: then nothing changes.
    bool SetLircAnyRemote(remote::ButtonIndex button, bool anyRemote);
    // Whether a key can be learned now: a receiver with bindings must be
    // able to hear it, and the only one is the LIRC server while it is
    // connected.
    bool CanLearn() const;
    // Learning: the next key pressed on a remote of the server (a line with
    // count 0) is bound to button in the copy, and moved there from every
    // other button (LircBindings::Learn); a button bound to any remote stays
    // so. Until then no line presses anything, and the learned key's whole
    // hold presses nothing either. OnLircSignal tells when it is learned.
    // Refused (false, nothing changes) while CanLearn is false.
    bool StartLearning(remote::ButtonIndex button);
    // Stops waiting for a key (Escape, "Cancel learning").
    void CancelLearning();
    // Called when learning ended without a key because no key can come any
    // more: the connection was lost or closed, or the program ends.
    std::function<void()> OnLearningEnded;
    // The button waiting for its key, NoButton when none is.
    remote::ButtonIndex LearningButton() const { return learningButton_; }
    // OK: the server's text and the copy in force at once (SetLircServer,
    // SetLircBindings), learning stopped. Throws std::invalid_argument,
    // changing nothing, for a server's text that is no address.
    void ApplyLircSetup(std::string_view server);
    // Cancel: learning stopped, the copy dropped.
    void CancelLircSetup();

    // What a press would do, published anew after every change of it (a
    // profile added, deleted or renamed, a sequence set, a program set, EPAR,
    // the settings loaded). Any thread may take it.
    std::shared_ptr<const PressSnapshot> Presses() const { return presses_.Current(); }

    config::ProfileList& Profiles() { return profiles_; }
    config::ApplicationTable& Applications() { return applications_; }
    // What a recording of keys asks of the keyboard layout.
    keys::KeyboardLayoutPort& KeyboardLayout() { return keyboardLayout_; }
    remote::ReceiverInterface ReceiverMode() const { return poll_.ReceiverMode; }
    // The state of the poll and of the dispatch, for tests.
    const remote::ReceiverPoll& Poll() const { return poll_; }
    const ButtonDispatch& Dispatch() const { return dispatch_; }

private:
    // LircConnectionEvents: the server's link and its lines.
    void LircConnected() override;
    void LircFailed() override;
    void LircReceived(std::string_view bytes) override;
    void LircWake() override;
    void LircResumed() override;
    void LircStateChanged();
    void PublishPresses();
    // Ends a learning that no key can end any more.
    void EndLearningUnheard();
    // Binds a learned key to the button learning it, in the copy.
    bool Learned(const remote::LircKey& key);

    keys::KeyboardLayoutPort& keyboardLayout_;
    remote::LircConnectionPort& lircPort_;
    config::SettingsStore settings_;
    config::RepeatSettings repeat_;
    unsigned pollInterval_ = remote::StartPollInterval;
    config::ApplicationTable applications_;
    config::ProfileList profiles_;
    ButtonDispatch dispatch_;
    remote::ReceiverPoll poll_;
    remote::LircLink lircLink_;
    remote::LircReceiver lircReceiver_;
    const char* bindCaption_ = remote::ConnectFailedCaption;
    // The Receiver window's copy, and the remote each of its bindings had
    // before it was bound to any remote (empty: none known).
    struct LircSetup {
        remote::LircBindings Bindings;
        std::array<std::string, remote::ButtonCount> NamedRemotes;
    };
    LircSetup setup_;
    remote::ButtonIndex learningButton_ = remote::NoButton;
    bool stopped_ = false;
    bool loading_ = false;  // remote.ini is being read: one snapshot after it
    PressSnapshotSlot presses_;
};

}  // namespace telvo::engine
