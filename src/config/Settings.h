// The settings file remote.ini in the executable's folder: the repeat
// settings and the profile list (LoadSettings), the application table
// (LoadApplicationTable), all written back whole by SaveSettings.
#pragma once

#include <optional>
#include <string>

#include "config/ApplicationTable.h"
#include "config/ProfileFile.h"
#include "config/ProfileList.h"
#include "config/SettingsFilePort.h"

inline constexpr const char* SettingsFileName = "remote.ini";
inline constexpr int DefaultRepeatCount = 5;

// The two repeat settings of the main window: the value of `RepCount` and
// the state of the check box `DisRepeat` ("Disable key-repeat").
struct RepeatSettings {
    int RepeatCount = DefaultRepeatCount;
    bool DisableRepeat = false;
    bool operator==(const RepeatSettings&) const = default;
};

// folder (the executable's folder, ending with its separator) + "remote.ini".
std::string SettingsPath(const std::string& folder);

// Reads section Common and the Prog sections: fills profiles (the first one
// current, entry 0 of progs selected, its sequences shown) and returns the
// repeat settings. RepeatCount comes back held in 1..20, as `RepCount` holds
// it. A missing or unreadable file, section or key gives the defaults: repeat
// count 5, key-repeat not disabled, no profiles; a missing name or sequence
// is the empty text.
RepeatSettings LoadSettings(SettingsFilePort& files, const std::string& folder, ProfileList& profiles);
// The same from a file already read.
RepeatSettings LoadSettings(const ProfileFile& file, ProfileList& profiles);

// Reads section Applications into table: 35 program paths (a missing one is
// the empty text) and the launch-while-profile flag (default off).
void LoadApplicationTable(SettingsFilePort& files, const std::string& folder, ApplicationTable& table);
void LoadApplicationTable(const ProfileFile& file, ApplicationTable& table);

// The whole text of remote.ini: sections Common, Applications and one Prog
// section per profile numbered in list order; 43 + 38 x n lines, each ended
// by CR LF. A value holding a line break is written up to that break, since a
// line cannot carry it.
std::string SettingsFileText(const ProfileList& profiles, const ApplicationTable& table,
                             const RepeatSettings& repeat);

// Writes the whole file, replacing the old one in one step. Throws
// std::system_error (with the system's error code) when it cannot; the old
// file then stays as it was, and nothing in memory changes either way.
void SaveSettings(SettingsFilePort& files, const std::string& folder, const ProfileList& profiles,
                  const ApplicationTable& table, const RepeatSettings& repeat);

// The settings file of the running program: the loads and the save above,
// plus one guarantee, that a save never silently destroys settings the
// program could not read or did not take in. When remote.ini existed at
// start but could not be read, or held what a load does not take in (a
// damaged or hand-edited file: the save would not write it back as it was),
// the first save keeps the file's bytes in remote.ini.bak before replacing
// it. A file that still cannot be read then is not overwritten at all.
inline constexpr const char* SettingsBackupFileName = "remote.ini.bak";

class SettingsStore {
public:
    SettingsStore(SettingsFilePort& files, std::string folder);

    // Reads remote.ini once and fills both the profile list and the
    // application table from that one reading; returns the repeat settings.
    RepeatSettings Load(ProfileList& profiles, ApplicationTable& table);
    // Throws std::system_error as SaveSettings does; nothing is lost then.
    void SaveSettings(const ProfileList& profiles, const ApplicationTable& table, const RepeatSettings& repeat);

    const std::string& Folder() const { return folder_; }

private:
    ProfileFile Read();
    bool StartFileFullyTakenIn() const;

    SettingsFilePort& files_;
    std::string folder_;
    std::optional<std::string> startText_;  // the file as the first load read it
    bool readAtStart_ = false;
    bool unreadableAtStart_ = false;
    bool keepChecked_ = false;  // the file on the disk is known to be safe to replace
};
