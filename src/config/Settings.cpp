#include "config/Settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "remote/ReceiverPoll.h"

namespace {

constexpr const char* CommonSection = "Common";
constexpr const char* ApplicationsSection = "Applications";
constexpr const char* ProfileSectionPrefix = "Prog";

// The keys of the per-button values: the button index in decimal.
const std::array<std::string, ButtonCount>& ButtonKeys() {
    static const std::array<std::string, ButtonCount> keys = [] {
        std::array<std::string, ButtonCount> names;
        for (int b = 0; b < ButtonCount; ++b) names[b] = std::to_string(b);
        return names;
    }();
    return keys;
}

ProfileFile ReadProfileFile(SettingsFilePort& files, const std::string& folder) {
    std::optional<std::string> contents = files.ReadWholeFile(SettingsPath(folder));
    return contents ? ProfileFile(std::move(*contents)) : ProfileFile();
}

void AppendLine(std::string& out, std::string_view text) {
    out += text;
    out += "\r\n";
}

// key=value. A line break would end the value early and start a line of its
// own, so the value stops before the first one.
void AppendValueLine(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    out += value.substr(0, value.find_first_of("\r\n"));
    out += "\r\n";
}

}  // namespace

std::string SettingsPath(const std::string& folder) { return folder + SettingsFileName; }

RepeatSettings LoadSettings(const ProfileFile& file, ProfileList& profiles) {
    RepeatSettings repeat;
    repeat.RepeatCount =
        std::clamp(file.ReadInteger(CommonSection, "RepeatCount", DefaultRepeatCount), MinRepeatCount, MaxRepeatCount);
    repeat.DisableRepeat = file.ReadYesNo(CommonSection, "DisableRepeat", false);

    // The count is the lower 16 bits of the parsed number: 65536 gives 0, -1
    // gives 65535. "0x" is not taken as "$" here.
    const std::optional<std::int32_t> programs = ParseInteger(file.ReadNumberText(CommonSection, "Programs"));
    const std::uint32_t count = programs ? (static_cast<std::uint32_t>(*programs) & 0xffffu) : 0u;

    // Read in section-number order and linked at a local tail, so that loading
    // stays linear in the number of profiles.
    std::unique_ptr<tKeyLayout> first;
    std::unique_ptr<tKeyLayout>* tail = &first;
    std::string section;
    for (std::uint32_t i = 0; i < count; ++i) {
        section = ProfileSectionPrefix + std::to_string(i);
        auto profile = std::make_unique<tKeyLayout>(file.ReadText(section, "Progname", ""));
        for (int b = 0; b < ButtonCount; ++b) profile->Keys[b] = file.ReadText(section, ButtonKeys()[b], "");
        *tail = std::move(profile);
        tail = &(*tail)->Next;
    }
    profiles.LoadProfiles(std::move(first));
    return repeat;
}

RepeatSettings LoadSettings(SettingsFilePort& files, const std::string& folder, ProfileList& profiles) {
    return LoadSettings(ReadProfileFile(files, folder), profiles);
}

void LoadApplicationTable(const ProfileFile& file, ApplicationTable& table) {
    for (int b = 0; b < ButtonCount; ++b)
        table.SetProgramPath(static_cast<ButtonIndex>(b), file.ReadText(ApplicationsSection, ButtonKeys()[b], ""));
    table.LaunchWhileProfile = file.ReadYesNo(ApplicationsSection, "EPAR", false);
}

void LoadApplicationTable(SettingsFilePort& files, const std::string& folder, ApplicationTable& table) {
    LoadApplicationTable(ReadProfileFile(files, folder), table);
}

std::string SettingsFileText(const ProfileList& profiles, const ApplicationTable& table,
                             const RepeatSettings& repeat) {
    std::size_t size = 600;
    for (int b = 0; b < ButtonCount; ++b) size += table.ProgramPath(static_cast<ButtonIndex>(b)).size();
    for (const tKeyLayout* p = profiles.FirstLayout(); p; p = p->Next.get()) {
        size += 200 + p->Name.size();
        for (const std::string& keys : p->Keys) size += keys.size();
    }
    std::string out;
    out.reserve(size);

    AppendLine(out, "[Common]");
    AppendValueLine(out, "Programs", std::to_string(profiles.ProfileCount()));
    AppendValueLine(out, "DisableRepeat", repeat.DisableRepeat ? "1" : "0");
    AppendValueLine(out, "RepeatCount", std::to_string(repeat.RepeatCount));
    AppendLine(out, "");

    AppendLine(out, "[Applications]");
    AppendValueLine(out, "EPAR", table.LaunchWhileProfile ? "1" : "0");
    for (int b = 0; b < ButtonCount; ++b)
        AppendValueLine(out, ButtonKeys()[b], table.ProgramPath(static_cast<ButtonIndex>(b)));
    AppendLine(out, "");

    int number = 0;
    for (const tKeyLayout* p = profiles.FirstLayout(); p; p = p->Next.get(), ++number) {
        out += '[';
        out += ProfileSectionPrefix;
        out += std::to_string(number);
        AppendLine(out, "]");
        AppendValueLine(out, "Progname", p->Name);
        for (int b = 0; b < ButtonCount; ++b) AppendValueLine(out, ButtonKeys()[b], p->Keys[b]);
        AppendLine(out, "");
    }
    return out;
}

void SaveSettings(SettingsFilePort& files, const std::string& folder, const ProfileList& profiles,
                  const ApplicationTable& table, const RepeatSettings& repeat) {
    files.ReplaceWholeFile(SettingsPath(folder), SettingsFileText(profiles, table, repeat));
}

SettingsStore::SettingsStore(SettingsFilePort& files, std::string folder)
    : files_(files), folder_(std::move(folder)) {}

ProfileFile SettingsStore::Read() {
    const std::string path = SettingsPath(folder_);
    std::optional<std::string> contents = files_.ReadWholeFile(path);
    if (!readAtStart_) {
        readAtStart_ = true;
        startText_ = contents;
        unreadableAtStart_ = !contents && files_.FileExists(path);
    }
    return contents ? ProfileFile(std::move(*contents)) : ProfileFile();
}

RepeatSettings SettingsStore::Load(ProfileList& profiles, ApplicationTable& table) {
    const ProfileFile file = Read();
    const RepeatSettings repeat = ::LoadSettings(file, profiles);
    ::LoadApplicationTable(file, table);
    return repeat;
}

// Whether saving what the loads made of the start file gives that file back
// byte for byte: then replacing it loses nothing that was not taken in.
bool SettingsStore::StartFileFullyTakenIn() const {
    if (!startText_) return true;
    NullProfileView view;
    ProfileList profiles(view);
    ApplicationTable table;
    const ProfileFile file(*startText_);
    const RepeatSettings repeat = ::LoadSettings(file, profiles);
    ::LoadApplicationTable(file, table);
    return SettingsFileText(profiles, table, repeat) == *startText_;
}

void SettingsStore::SaveSettings(const ProfileList& profiles, const ApplicationTable& table,
                                 const RepeatSettings& repeat) {
    const std::string path = SettingsPath(folder_);
    if (!keepChecked_ && (unreadableAtStart_ || !StartFileFullyTakenIn())) {
        // Keep what is on the disk now, which is what the save would replace.
        if (std::optional<std::string> previous = files_.ReadWholeFile(path)) {
            files_.ReplaceWholeFile(folder_ + SettingsBackupFileName, *previous);
        } else if (files_.FileExists(path)) {
            const std::string why = unreadableAtStart_
                                        ? ": it could not be read when the program started, and still cannot"
                                        : ": it holds settings the program did not load, and it cannot be read "
                                          "now to keep a copy of it";
            throw std::system_error(std::make_error_code(std::errc::permission_denied),
                                    "Cannot save " + path + why + ", so it is not overwritten");
        }
    }
    ::SaveSettings(files_, folder_, profiles, table, repeat);
    keepChecked_ = true;
    startText_.reset();
}
