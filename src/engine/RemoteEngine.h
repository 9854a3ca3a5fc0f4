// The program without its windows: the receivers (the card's library,
// polled, a LIRC server, read as its lines arrive, the keys of the
// keyboard, through a hook of the Win32 side, and HID remotes, through raw
// input of the Win32 side), the one dispatch of
// their presses, the profile list, the application table, the repeat settings and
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
#include "engine/Activity.h"
#include "engine/ButtonDispatch.h"
#include "engine/HidReceiver.h"
#include "engine/KeyboardReceiver.h"
#include "engine/PressSnapshot.h"
#include "keys/KeyboardPort.h"
#include "engine/DesktopPort.h"
#include "remote/LircConnectionPort.h"
#include "remote/LircServer.h"
#include "remote/Receiver.h"
#include "remote/ReceiverPoll.h"
#include "remote/ReceiverPort.h"

namespace telvo::engine {

// What the program reaches the system through. The real program passes the
// Win32 adapters; tests pass fakes. All of them outlive the engine.
struct EnginePorts {
    remote::ReceiverLibraryPort& Receiver;
    keys::KeyboardPort& Keyboard;
    DesktopPort& Desktop;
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

class RemoteEngine {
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
    // read); then the LIRC server, if one is set, is connected to, and the
    // keys of [Keys] and the usages of [Hid] are bound.
    StartState Start();

    // The repeat settings: "Repeat count/s" as the user last set it (the
    // count as typed, not clamped) and "Disable key-repeat".
    const config::RepeatSettings& Repeat() const { return repeat_; }
    void SetRepeatCount(int count);
    void SetDisableRepeat(bool disable);
    // "Show each press on screen" ([Feedback] OnScreen): off by default,
    // saved with the rest. The program shows the presses; the engine keeps
    // the choice.
    bool ShowOnScreen() const { return feedback_.OnScreen; }
    void SetShowOnScreen(bool show) { feedback_.OnScreen = show; }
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
    // they asked the program to end, the LIRC server is let go, and the
    // keyboard's keys and HID remotes bind nothing more (no hook is needed).
    void Stop();

    // The main window's caption: the outcome of the card's binding, or
    // "Telvo Remote" without the card while a LIRC server is set.
    const char* Caption() const;

    // The receivers: the card's poll, the LIRC server, the keyboard's keys
    // and HID remotes. Their presses go to the one dispatch; their states
    // make the tray tip and the Receiver window's lines.
    std::array<remote::Receiver*, 4> Receivers() { return {&poll_, &lirc_, &keys_, &hid_}; }
    // The LIRC server of Server=, its link and the bindings of its remotes'
    // keys; they are saved with the rest.
    remote::LircServer& Lirc() { return lirc_; }
    const remote::LircServer& Lirc() const { return lirc_; }
    // The keyboard's keys of [Keys]: their bindings and the hook's decision;
    // saved with the rest.
    KeyboardReceiver& Keys() { return keys_; }
    const KeyboardReceiver& Keys() const { return keys_; }
    // HID remotes' usages of [Hid] and their holds; saved with the rest.
    HidReceiver& Hid() { return hid_; }
    const HidReceiver& Hid() const { return hid_; }

    // What a press would do, published anew after every change of it (a
    // profile added, deleted, renamed or chosen, a sequence set, a program
    // set, EPAR, the settings loaded, a profile follow). Any thread may take
    // it.
    std::shared_ptr<const PressSnapshot> Snapshot() const { return snapshot_.Current(); }

    // What the program did with each press, and why: the last
    // ActivityCapacity events, in memory only. The Activity window and the
    // press display listen to it (OnActivity).
    ActivityLog& Activity() { return activity_; }
    const ActivityLog& Activity() const { return activity_; }

    config::ProfileList& Profiles() { return profiles_; }
    config::ApplicationTable& Applications() { return applications_; }
    // What a recording of keys asks of the keyboard layout.
    keys::KeyboardLayoutPort& KeyboardLayout() { return keyboardLayout_; }
    remote::ReceiverInterface ReceiverMode() const { return poll_.ReceiverMode; }
    // The state of the poll and of the dispatch, for tests.
    const remote::ReceiverPoll& Poll() const { return poll_; }
    const ButtonDispatch& Dispatch() const { return dispatch_; }

private:
    void PublishSnapshot();
    void HoldRepeats(const remote::PressSource& source, remote::ButtonIndex button, int repeats);
    void SetRepeatRule();

    keys::KeyboardLayoutPort& keyboardLayout_;
    ActivityLog activity_;
    config::SettingsStore settings_;
    config::RepeatSettings repeat_;
    config::FeedbackSettings feedback_;
    unsigned pollInterval_ = remote::StartPollInterval;
    config::ApplicationTable applications_;
    config::ProfileList profiles_;
    ButtonDispatch dispatch_;
    remote::ReceiverPoll poll_;
    remote::LircServer lirc_;
    PressSnapshotSlot snapshot_;
    KeyboardReceiver keys_;
    HidReceiver hid_;
    const char* bindCaption_ = remote::ConnectFailedCaption;
    bool loading_ = false;  // remote.ini is being read: one snapshot after it
};

}  // namespace telvo::engine
