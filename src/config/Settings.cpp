#include "config/Settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "remote/ReceiverPoll.h"

namespace telvo::config {

namespace {

constexpr const char* CommonSection = "Common";
constexpr const char* ApplicationsSection = "Applications";
constexpr const char* ProfileSectionPrefix = "Prog";
constexpr const char* LircSection = "Lirc";
constexpr const char* KeysSection = "Keys";
constexpr const char* HidSection = "Hid";
constexpr const char* FeedbackSection = "Feedback";

// The keys of the per-button values: the button index in decimal.
const std::array<std::string, remote::ButtonCount>& ButtonKeys() {
    // Built once at the first call and kept until the program ends, so the loops over profiles and
    // buttons reuse the same strings. Entry 27 is "27".
    static const std::array<std::string, remote::ButtonCount> keys = [] {
        std::array<std::string, remote::ButtonCount> names;
        for (int b = 0; b < remote::ButtonCount; ++b) names[b] = std::to_string(b);
        return names;
    }();
    return keys;
}

// The reader of what was read; the bytes read are left as they are.
ProfileFile AsProfileFile(SettingsFilePort& files, const FileRead& read) {
    if (!read.WasRead()) return ProfileFile();
    return ProfileFile(read.Bytes, [&files](std::u16string_view text) { return files.AnsiText(text); });
}

// Whether bytes are what SettingsFileBytes makes of text, found without
// making them: for a marked file they and the Unicode text between would
// each be as large as the file again.
bool AreSettingsFileBytes(SettingsFilePort& files, std::string_view bytes, const std::string& text) {
    if (!ReadsAsUtf8(text)) return bytes == text;
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return bytes.substr(0, mark.size()) == mark &&
           IsUtf8Of(bytes.substr(mark.size()), text, [&files](std::string_view piece) { return files.UnicodeText(piece); });
}

void AppendLine(std::string& out, std::string_view text) {
    out += text;
    out += "\r\n";
}

// key=value. A line break would end the value early and start a line of its
// own, so the value stops before the first one. A value that reading would
// change is quoted.
void AppendValueLine(std::string& out, std::string_view key, std::string_view value) {
    // Without a line break the search gives npos and the whole value stays; "a\r\nb" becomes "a".
    value = value.substr(0, value.find_first_of("\r\n"));
    // Decided on the shortened value, because the cut can leave a blank at the end: "run \nfast"
    // is written as "run " in quotes.
    const bool quoted = ValueNeedsQuotes(value);
    out += key;
    out += '=';
    if (quoted) out += '"';
    out += value;
    if (quoted) out += '"';
    out += "\r\n";
}

// Section Common and the Prog sections.
RepeatSettings LoadSettings(const ProfileFile& file, ProfileList& profiles) {
    RepeatSettings repeat;
    // A number out of range is moved to the nearest bound and not replaced by the default: 0 gives
    // 1 and 50 gives 20, while a missing key gives 5.
    repeat.RepeatCount =
        std::clamp(file.ReadInteger(CommonSection, "RepeatCount", DefaultRepeatCount), remote::MinRepeatCount, remote::MaxRepeatCount);
    repeat.DisableRepeat = file.ReadYesNo(CommonSection, "DisableRepeat", false);

    // The count is the lower 16 bits of the parsed number: 65536 gives 0, -1
    // gives 65535. "0x" is not taken as "$" here.
    const std::optional<std::int32_t> programs = ParseProfileInteger(file.ReadNumberText(CommonSection, "Programs"));
    // Text that is no number gives 0, and then no Prog section is read even if the file has some.
    // With Programs=3 only Prog0 to Prog2 are looked at.
    const std::uint32_t count = programs ? (static_cast<std::uint32_t>(*programs) & 0xffffu) : 0u;

    // Read in section-number order and linked at a local tail, so that loading
    // stays linear in the number of profiles.
    std::unique_ptr<tKeyLayout> first;
    // Points at the link to fill next: first itself, then the Next of the profile added last. With
    // a count of 0 it is never written through and first stays null.
    std::unique_ptr<tKeyLayout>* tail = &first;
    std::string section;
    for (std::uint32_t i = 0; i < count; ++i) {
        section = ProfileSectionPrefix + std::to_string(i);
        // A profile is made for each counted number, whether its section exists or not. Programs=3
        // with only Prog0 in the file gives three profiles, the last two without name or
        // sequences.
        auto profile = std::make_unique<tKeyLayout>(file.ReadText(section, "Progname", ""));
        for (int b = 0; b < remote::ButtonCount; ++b) profile->Keys[b] = file.ReadText(section, ButtonKeys()[b], "");
        *tail = std::move(profile);
        // Reached through the list, since profile is null after the move.
        tail = &(*tail)->Next;
    }
    // Done for an empty chain too, so a file without profiles also goes through LoadProfiles.
    profiles.LoadProfiles(std::move(first));
    return repeat;
}

// Section Applications.
void LoadApplicationTable(const ProfileFile& file, ApplicationTable& table) {
    for (int b = 0; b < remote::ButtonCount; ++b)
        table.SetProgramPath(static_cast<remote::ButtonIndex>(b), file.ReadText(ApplicationsSection, ButtonKeys()[b], ""));
    table.SetLaunchWhileProfile(file.ReadYesNo(ApplicationsSection, "EPAR", false));
}

// Section Lirc.
LircSettings LoadLircSettings(const ProfileFile& file) {
    LircSettings lirc;
    lirc.Server = file.ReadText(LircSection, "Server", "");
    for (int b = 0; b < remote::ButtonCount; ++b) {
        // An absent or empty value skips the parse and leaves the button unbound, as it is in the
        // fresh LircSettings.
        const std::string value = file.ReadText(LircSection, ButtonKeys()[b], "");
        if (!value.empty()) lirc.Bindings.Set(static_cast<remote::ButtonIndex>(b), remote::ParseLircBinding(value));
    }
    return lirc;
}

// Section Keys.
KeySettings LoadKeySettings(const ProfileFile& file) {
    KeySettings keys;
    for (int b = 0; b < remote::ButtonCount; ++b) {
        const std::string value = file.ReadText(KeysSection, ButtonKeys()[b], "");
        if (!value.empty()) keys.Bindings.Set(static_cast<remote::ButtonIndex>(b), remote::ParseKeyName(value));
    }
    return keys;
}

// Section Hid.
HidSettings LoadHidSettings(const ProfileFile& file) {
    HidSettings hid;
    for (int b = 0; b < remote::ButtonCount; ++b) {
        const std::string value = file.ReadText(HidSection, ButtonKeys()[b], "");
        if (!value.empty()) hid.Bindings.Set(static_cast<remote::ButtonIndex>(b), remote::ParseHidBinding(value));
    }
    return hid;
}

// Section Feedback.
FeedbackSettings LoadFeedbackSettings(const ProfileFile& file) {
    FeedbackSettings feedback;
    feedback.OnScreen = file.ReadYesNo(FeedbackSection, "OnScreen", false);
    return feedback;
}

}  // namespace

std::string SettingsPath(const std::string& folder) { return folder + SettingsFileName; }

std::string SettingsFileText(const ProfileList& profiles, const ApplicationTable& table,
                             const RepeatSettings& repeat, const LircSettings& lirc, const KeySettings& keys,
                             const HidSettings& hid, const FeedbackSettings& feedback) {
    std::size_t size = 600;
    for (int b = 0; b < remote::ButtonCount; ++b) size += table.ProgramPath(static_cast<remote::ButtonIndex>(b)).size();
    for (const tKeyLayout* p = profiles.FirstLayout(); p; p = p->Next.get()) {
        size += 200 + p->Name.size();
        for (const std::string& sequence : p->Keys) size += sequence.size();
    }
    std::string out;
    out.reserve(size);

    AppendLine(out, "[Common]");
    AppendValueLine(out, "Programs", std::to_string(profiles.ProfileCount()));
    AppendValueLine(out, "DisableRepeat", repeat.DisableRepeat ? "1" : "0");
    AppendValueLine(out, "RepeatCount", std::to_string(repeat.RepeatCount));
    AppendLine(out, "");

    AppendLine(out, "[Applications]");
    AppendValueLine(out, "EPAR", table.LaunchWhileProfile() ? "1" : "0");
    for (int b = 0; b < remote::ButtonCount; ++b)
        AppendValueLine(out, ButtonKeys()[b], table.ProgramPath(static_cast<remote::ButtonIndex>(b)));
    AppendLine(out, "");

    int number = 0;
    for (const tKeyLayout* p = profiles.FirstLayout(); p; p = p->Next.get(), ++number) {
        out += '[';
        out += ProfileSectionPrefix;
        out += std::to_string(number);
        AppendLine(out, "]");
        AppendValueLine(out, "Progname", p->Name);
        for (int b = 0; b < remote::ButtonCount; ++b) AppendValueLine(out, ButtonKeys()[b], p->Keys[b]);
        AppendLine(out, "");
    }

    if (!lirc.Empty()) {
        AppendLine(out, "[Lirc]");
        AppendValueLine(out, "Server", lirc.Server);
        for (int b = 0; b < remote::ButtonCount; ++b) {
            if (const auto& binding = lirc.Bindings[static_cast<remote::ButtonIndex>(b)])
                AppendValueLine(out, ButtonKeys()[b], remote::FormatLircBinding(*binding));
        }
        AppendLine(out, "");
    }

    if (!keys.Empty()) {
        AppendLine(out, "[Keys]");
        for (int b = 0; b < remote::ButtonCount; ++b) {
            if (const auto& key = keys.Bindings[static_cast<remote::ButtonIndex>(b)])
                AppendValueLine(out, ButtonKeys()[b], remote::FormatKeyName(*key));
        }
        AppendLine(out, "");
    }

    if (!hid.Empty()) {
        AppendLine(out, "[Hid]");
        for (int b = 0; b < remote::ButtonCount; ++b) {
            if (const auto& binding = hid.Bindings[static_cast<remote::ButtonIndex>(b)])
                AppendValueLine(out, ButtonKeys()[b], remote::FormatHidBinding(*binding));
        }
        AppendLine(out, "");
    }

    if (!feedback.Empty()) {
        AppendLine(out, "[Feedback]");
        AppendValueLine(out, "OnScreen", "1");
        AppendLine(out, "");
    }
    return out;
}

std::string SettingsFileBytes(SettingsFilePort& files, const std::string& text) {
    // Example with the port's default conversion: the two characters C3 A9 would be read as one
    // UTF-8 character. They are written as C3 83 C2 A9 after the mark, which reads back as the
    // same two characters.
    if (!ReadsAsUtf8(text)) return text;
    return "\xEF\xBB\xBF" + Utf8FromUtf16(files.UnicodeText(text));
}

std::string BackupFileName(int number) {
    // Number 1 has no digit in its name; "remote.ini.1.bak" is never produced, and BackupNumber
    // does not count it as a backup.
    return number <= 1 ? std::string(SettingsBackupFileName) : "remote.ini." + std::to_string(number) + ".bak";
}

int BackupNumber(std::string_view fileName) {
    if (EqualIgnoringCase(fileName, SettingsBackupFileName)) return 1;
    constexpr std::string_view prefix = "remote.ini.", suffix = ".bak";
    // The length is tested first: it keeps prefix and suffix from overlapping and leaves at least
    // one character between them, which digits.front() below needs. The shortest name that passes
    // has 16 characters, such as "remote.ini.2.bak".
    if (fileName.size() <= prefix.size() + suffix.size() ||
        !EqualIgnoringCase(fileName.substr(0, prefix.size()), prefix) ||
        !EqualIgnoringCase(fileName.substr(fileName.size() - suffix.size()), suffix)) {
        return 0;
    }
    const std::string_view digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    // Six digits at most keep the sum below within int. A leading zero is refused so that each
    // number has one name: "remote.ini.02.bak" gives 0.
    if (digits.size() > 6 || digits.front() == '0') return 0;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 2 ? number : 0;
}

// The store keeps a reference to the port, which must live as long as the store.
SettingsStore::SettingsStore(SettingsFilePort& files, std::string folder)
    : files_(files), folder_(std::move(folder)) {}

RepeatSettings SettingsStore::Load(ProfileList& profiles, ApplicationTable& table) {
    const std::string path = SettingsPath(folder_);
    const auto cannotRead = [&](const std::string& why) {
        unreadableAtLoad_ = true;
        loadProblem_ = "Cannot read " + path + ": " + why +
                       " The program starts with the default settings instead and leaves the file as it is. Only a "
                       "save of settings you change replaces it, and only after a copy of it is kept beside it (" +
                       SettingsBackupFileName + " or the next number); while it cannot be read, it is not overwritten.";
    };
    FileRead read = files_.ReadWholeFile(path);
    unreadableAtLoad_ = read.Result == FileRead::Outcome::Unreadable;
    if (unreadableAtLoad_) cannotRead(read.Problem);
    try {
        RepeatSettings repeat;
        {
            // The reader is let go before the text to compare is made.
            const ProfileFile file = AsProfileFile(files_, read);
            repeat = LoadSettings(file, profiles);
            LoadApplicationTable(file, table);
            lirc_ = LoadLircSettings(file);
            keys_ = LoadKeySettings(file);
            hid_ = LoadHidSettings(file);
            feedback_ = LoadFeedbackSettings(file);
        }
        loadedText_ = SettingsFileText(profiles, table, repeat, lirc_, keys_, hid_, feedback_);
        // Taken in whole: a save of what was loaded gives the file back byte
        // for byte, so replacing it loses nothing the program does not hold.
        if (read.WasRead() && AreSettingsFileBytes(files_, read.Bytes, loadedText_)) known_ = std::move(read.Bytes);
        return repeat;
    } catch (const std::bad_alloc&) {
        // More than the memory left can hold: the file is treated as one that
        // cannot be read, and the program starts with the defaults.
        profiles.LoadProfiles(nullptr);
        table.Clear();
        lirc_ = LircSettings();
        keys_ = KeySettings();
        hid_ = HidSettings();
        feedback_ = FeedbackSettings();
        known_.reset();
        cannotRead("There is not enough memory to read it.");
        loadedText_ = SettingsFileText(profiles, table, RepeatSettings());
        return RepeatSettings();
    }
}

// Returns only when a backup with these bytes exists. Otherwise it throws, which stops
// SaveSettings before it replaces the file.
void SettingsStore::KeepBackup(const std::string& bytes) {
    int newest = 0;
    // Gaps are not filled: with remote.ini.bak and remote.ini.3.bak present the next number is 4,
    // so the highest stays the newest. Other file names count as 0.
    for (const std::string& name : files_.FileNames(folder_)) newest = std::max(newest, BackupNumber(name));
    if (newest > 0) {
        const FileRead last = files_.ReadWholeFile(folder_ + BackupFileName(newest));
        if (last.WasRead() && last.Bytes == bytes) return;  // kept already
    }
    // A name that appeared since the listing (or one the listing missed) is
    // never replaced: the next number is tried.
    constexpr int MaxTries = 1000;
    for (int number = newest + 1; number <= newest + MaxTries; ++number) {
        try {
            // False means the name is taken and the next one is tried; an exception ends the save
            // at once, without trying further names.
            if (files_.CreateWholeFile(folder_ + BackupFileName(number), bytes)) return;
        } catch (const std::system_error& error) {
            // The error names the backup; the user was saving remote.ini.
            throw SettingsError(error.code(), "Cannot save " + SettingsPath(folder_) +
                                                      ": a copy of it could not be kept first, so it is left as it "
                                                      "is. " + error.what());
        }
    }
    throw SettingsError(std::make_error_code(std::errc::file_exists),
                        "Cannot save " + SettingsPath(folder_) + ": no name is free for a copy of it (" +
                            BackupFileName(newest + 1) + " and the next ones exist), so it is left as it is.");
}

void SettingsStore::SaveSettings(const ProfileList& profiles, const ApplicationTable& table,
                                 const RepeatSettings& repeat, const LircSettings& lirc, const KeySettings& keys,
                                 const HidSettings& hid, const FeedbackSettings& feedback) {
    const std::string path = SettingsPath(folder_);
    const std::string text = SettingsFileText(profiles, table, repeat, lirc, keys, hid, feedback);
    // Nothing changed since a load that could not read the file: the file
    // stays as it is, whatever it holds.
    if (unreadableAtLoad_ && !known_ && text == loadedText_) return;

    const FileRead onDisk = files_.ReadWholeFile(path);
    if (onDisk.Result == FileRead::Outcome::Unreadable) {
        const std::string why = unreadableAtLoad_ && !known_
                                    ? ": it could not be read when the program started, and it still cannot be read: "
                                    : ": it cannot be read to make sure that replacing it loses nothing: ";
        throw SettingsError(std::make_error_code(std::errc::permission_denied),
                            "Cannot save " + path + why + onDisk.Problem + " It is left as it is.");
    }
    if (onDisk.WasRead() && onDisk.Bytes != known_) KeepBackup(onDisk.Bytes);
    std::string bytes = SettingsFileBytes(files_, text);
    files_.ReplaceWholeFile(path, bytes);
    known_ = std::move(bytes);
    lirc_ = lirc;
    keys_ = keys;
    hid_ = hid;
    feedback_ = feedback;
}

}  // namespace telvo::config
