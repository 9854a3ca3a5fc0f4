// The settings file remote.ini in the executable's folder: the repeat
// settings, the application table, the profile list, the LIRC server with
// its bindings, the keyboard keys' and the HID usages' bindings, read once at start
// and written back whole at the close, both through SettingsStore, the one
// way in and out of the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "config/ApplicationTable.h"
#include "config/ProfileFile.h"
#include "config/ProfileList.h"
#include "config/SettingsFilePort.h"
#include "remote/HidBindings.h"
#include "remote/KeyBindings.h"
#include "remote/LircBindings.h"

namespace telvo::config {

inline constexpr const char* SettingsFileName = "remote.ini";
inline constexpr int DefaultRepeatCount = 5;

// The two repeat settings of the main window: the value of `RepCount` and
// the state of the check box `DisRepeat` ("Disable key-repeat").
struct RepeatSettings {
    int RepeatCount = DefaultRepeatCount;
    bool DisableRepeat = false;
    bool operator==(const RepeatSettings&) const = default;
};

// Section [Lirc]: the LIRC server to connect to and the bindings of its
// remotes' keys to buttons. Written only when it holds either, so a file of
// a user without a server stays as it was.
struct LircSettings {
    std::string Server;  // Server= as written (blanks trimmed); empty for none
    remote::LircBindings Bindings;
    bool Empty() const { return Server.empty() && Bindings.Empty(); }
    bool operator==(const LircSettings&) const = default;
};

// Section [Keys]: the keyboard key of each bound button ("21=_PLAY_",
// "15=f"). Written after [Lirc], only when a button has a key.
struct KeySettings {
    remote::KeyBindings Bindings;
    bool Empty() const { return Bindings.Empty(); }
    bool operator==(const KeySettings&) const = default;
};

// Section [Hid]: the HID usage of each bound button ("31=FFBC:5B",
// "5=000C:0041@1784:0008"). Written after [Keys], only when a button has one.
struct HidSettings {
    remote::HidBindings Bindings;
    bool Empty() const { return Bindings.Empty(); }
    bool operator==(const HidSettings&) const = default;
};

// Section [Feedback]: OnScreen=1 shows each press on screen for a second.
// Written after [Hid], only when it is on; off by default.
struct FeedbackSettings {
    bool OnScreen = false;
    bool Empty() const { return !OnScreen; }
    bool operator==(const FeedbackSettings&) const = default;
};

// folder (the executable's folder, ending with its separator) + "remote.ini".
std::string SettingsPath(const std::string& folder);

// The whole text of remote.ini: sections Common, Applications and one Prog
// section per profile numbered in list order, 43 + 38 x n lines, each ended
// by CR LF; then, when lirc is not empty, section Lirc: Server= and a line
// per bound button ("27=KEY_VOLUMEUP myremote"), and an empty line; then,
// when keys is not empty, section Keys: a line per bound button in button
// order ("21=_PLAY_"), and an empty line; then, when feedback is not empty,
// section Feedback: OnScreen=1, and an empty line. A value
// holding a line break is written up to that break, since a line cannot
// carry it; a value that the reader would otherwise change (blanks at its
// ends, enclosing quotes) is written in double quotes.
std::string SettingsFileText(const ProfileList& profiles, const ApplicationTable& table,
                             const RepeatSettings& repeat, const LircSettings& lirc = {},
                             const KeySettings& keys = {}, const HidSettings& hid = {},
                             const FeedbackSettings& feedback = {});

// The bytes of remote.ini for that text: the text itself, unless its 8-bit
// characters happen to form UTF-8 throughout, so that a reader would take it
// for UTF-8 (ReadsAsUtf8); then the same text in UTF-8 after a byte-order
// mark (converted with the system's code page), which this reader and the
// platform's both turn back into the text.
std::string SettingsFileBytes(SettingsFilePort& files, const std::string& text);

// The settings file of the running program, one store per run: Load at
// start, SaveSettings at every close. The save writes the whole file,
// replacing the old one in one step, with one guarantee: nothing the user
// changed or kept is lost.
//
// - A save replaces remote.ini only when the file there holds nothing but
//   what the program has in memory: the file it read at start and took in
//   whole, or the file it wrote last. Any other file (a damaged or
//   hand-edited one, one that could not be read at start, one another
//   program wrote meanwhile) is first kept as a backup beside it.
// - A file that cannot be read at the save is not overwritten at all: the
//   save fails with an error.
// - A file that could not be read at start is left as it is by a save in
//   which the user changed nothing.
// - Backups are never replaced: remote.ini.bak, then remote.ini.2.bak,
//   remote.ini.3.bak and so on, the highest number the newest. A file equal
//   to the newest backup is not kept twice.
inline constexpr const char* SettingsBackupFileName = "remote.ini.bak";

// A save that the store refuses, or that fails while keeping a backup: the
// error code says what kind, what() is the whole message for the user.
class SettingsError : public std::system_error {
public:
    SettingsError(std::error_code code, std::string message)
        : std::system_error(code), message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// The file name of backup number (1: remote.ini.bak, n: remote.ini.n.bak).
std::string BackupFileName(int number);
// The number of a backup's file name (letter case does not count), or 0 for
// any other name.
int BackupNumber(std::string_view fileName);

class SettingsStore {
public:
    SettingsStore(SettingsFilePort& files, std::string folder);

    // Reads remote.ini once and fills the profile list (section Common and
    // the Prog sections: the first profile current, entry 0 of progs
    // selected, its sequences shown) and the application table (section
    // Applications: 35 program paths and the launch-while-profile flag) from
    // that one reading; returns the repeat settings, RepeatCount held in
    // 1..20 as `RepCount` holds it. A missing or unreadable file, section or
    // key gives the defaults: repeat count 5, key-repeat not disabled, no
    // profiles, empty paths, the flag off; a missing name, sequence or path
    // is the empty text. Sections Lirc, Keys and Hid are read too (Lirc(),
    // Keys(), Hid()): a binding whose value names no key a server could send,
    // no key of the keyboard (ParseKeyName) or no usage (ParseHidBinding), is
    // left out, so such a file is one the program does not write back as it
    // read it.
    RepeatSettings Load(ProfileList& profiles, ApplicationTable& table);
    // Section Lirc as the load read it, or as the last save wrote it.
    const LircSettings& Lirc() const { return lirc_; }
    // Section Keys, the same way.
    const KeySettings& Keys() const { return keys_; }
    // Section Hid, the same way.
    const HidSettings& Hid() const { return hid_; }
    // Section Feedback, the same way: OnScreen read as DisableRepeat is.
    const FeedbackSettings& Feedback() const { return feedback_; }
    // When remote.ini existed at the load but could not be read: why, and
    // what the program does about it, for the user. None otherwise.
    const std::optional<std::string>& LoadProblem() const { return loadProblem_; }

    // Writes SettingsFileBytes of SettingsFileText through the port's
    // ReplaceWholeFile, after the backup the rules above ask for. Throws
    // std::system_error (with the system's error code; SettingsError for a
    // save the store refuses or a backup that fails) when it cannot; the file
    // then stays as it was, and nothing in memory changes either way.
    void SaveSettings(const ProfileList& profiles, const ApplicationTable& table, const RepeatSettings& repeat,
                      const LircSettings& lirc, const KeySettings& keys, const HidSettings& hid,
                      const FeedbackSettings& feedback);
    // The same with section Feedback, Hid, Keys or Lirc as they are
    // (Feedback(), Hid(), Keys(), Lirc()), for a caller that does not change
    // them.
    void SaveSettings(const ProfileList& profiles, const ApplicationTable& table, const RepeatSettings& repeat,
                      const LircSettings& lirc, const KeySettings& keys, const HidSettings& hid) {
        SaveSettings(profiles, table, repeat, lirc, keys, hid, feedback_);
    }
    void SaveSettings(const ProfileList& profiles, const ApplicationTable& table, const RepeatSettings& repeat,
                      const LircSettings& lirc, const KeySettings& keys) {
        SaveSettings(profiles, table, repeat, lirc, keys, hid_, feedback_);
    }
    void SaveSettings(const ProfileList& profiles, const ApplicationTable& table, const RepeatSettings& repeat,
                      const LircSettings& lirc) {
        SaveSettings(profiles, table, repeat, lirc, keys_, hid_, feedback_);
    }
    void SaveSettings(const ProfileList& profiles, const ApplicationTable& table, const RepeatSettings& repeat) {
        SaveSettings(profiles, table, repeat, lirc_, keys_, hid_, feedback_);
    }

private:
    void KeepBackup(const std::string& bytes);

    SettingsFilePort& files_;
    std::string folder_;
    std::optional<std::string> loadProblem_;
    bool unreadableAtLoad_ = false;
    std::string loadedText_;  // what a save right after the load writes
    LircSettings lirc_;
    KeySettings keys_;
    HidSettings hid_;
    FeedbackSettings feedback_;
    // remote.ini as the program knows it holds nothing but what it has in
    // memory (the file it took in whole, or wrote last); none when unknown.
    std::optional<std::string> known_;
};

}  // namespace telvo::config
