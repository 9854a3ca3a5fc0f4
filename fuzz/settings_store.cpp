// The settings store over several runs of the program, against a scripted
// file system: the input decides what another program does to remote.ini
// between and during runs (new bytes, hand edits, a copy of a backup, a
// removed file, a file held so that reads fail), what the user changes, and
// which reads, listings and writes fail. After every step:
//   - every remote.ini the program did not write itself, and did not take in
//     whole at a start, is still there: as remote.ini or as a backup;
//   - no backup is ever changed or removed;
//   - a save that returns has written what is in memory, or there was no
//     change to write; a save that fails throws, and memory is as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/Settings.h"

using namespace telvo::remote;
using namespace telvo::config;

namespace {

const std::string Folder = "C:\\Remote\\";
const std::string Path = Folder + "remote.ini";

// Files in memory; the input decides, call by call, which operations fail.
class ScriptedFiles : public SettingsFilePort {
public:
    explicit ScriptedFiles(FuzzedDataProvider& script) : script_(script) {}

    std::map<std::string, std::string> Files;
    bool Held = false;  // remote.ini is held by another program: reads fail
    bool LastReadOfSettingsFailed = false;

    FileRead ReadWholeFile(const std::string& path) override {
        const auto found = Files.find(path);
        if (found == Files.end()) return FileRead::None();
        const bool fails = (path == Path && Held) || Fails(16);
        if (path == Path) LastReadOfSettingsFailed = fails;
        if (fails) return FileRead::CannotRead("Sharing violation.");
        return FileRead::Of(found->second);
    }
    std::vector<std::string> FileNames(const std::string& folder) override {
        std::vector<std::string> names;
        if (Fails(16)) return names;
        for (const auto& [path, contents] : Files) names.push_back(path.substr(folder.size()));
        return names;
    }
    void ReplaceWholeFile(const std::string& path, std::string_view contents) override {
        // A held file cannot be replaced; a full disk refuses any file.
        if ((path == Path && Held) || Fails(8))
            throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "Cannot save " + path);
        Files[path] = std::string(contents);
    }
    bool CreateWholeFile(const std::string& path, std::string_view contents) override {
        if (Files.count(path)) return false;
        ReplaceWholeFile(path, contents);
        return true;
    }

private:
    // One in `odds` calls fails, as the input says.
    bool Fails(int odds) { return script_.ConsumeIntegralInRange<int>(0, odds - 1) == 0 && script_.remaining_bytes() > 0; }

    FuzzedDataProvider& script_;
};

bool IsBackup(const std::string& path) {
    return path.compare(0, Folder.size(), Folder) == 0 && BackupNumber(std::string_view(path).substr(Folder.size())) > 0;
}

// The profile count a file asks for, so that huge lists (slow to load and
// save over and over) are left to the reader's own fuzzer.
std::uint32_t ProfileCountOf(const std::string& bytes) {
    const auto count = ParseProfileInteger(ProfileFile(bytes).ReadNumberText("Common", "Programs"));
    return count ? (static_cast<std::uint32_t>(*count) & 0xffffu) : 0u;
}

struct Model {
    ScriptedFiles& files;
    std::vector<std::string> mustSurvive;          // remote.ini files of others, not taken in
    std::map<std::string, std::string> backups;   // as they were made
    // What the running program holds whole: the file it took in at start, or
    // the one it wrote last. Bytes equal to it hold nothing it does not have.
    std::optional<std::string> known;

    void Check() const {
        for (const auto& [path, contents] : backups) {
            const auto found = files.Files.find(path);
            if (found == files.Files.end() || found->second != contents) std::abort();  // a backup changed
        }
        for (const std::string& contents : mustSurvive) {
            bool kept = false;
            for (const auto& [path, bytes] : files.Files) kept = kept || ((path == Path || IsBackup(path)) && bytes == contents);
            if (!kept) std::abort();  // another program's file is lost
        }
    }
    void NoteBackups() {
        for (const auto& [path, contents] : files.Files)
            if (IsBackup(path) && !backups.count(path)) backups[path] = contents;
    }
    // Another program writes remote.ini, or removes it: what it replaces is
    // its own doing.
    void Foreign(const std::optional<std::string>& contents) {
        const auto found = files.Files.find(Path);
        if (found != files.Files.end()) {
            std::erase(mustSurvive, found->second);
            files.Files.erase(found);
        }
        if (!contents) return;
        files.Files[Path] = *contents;
        if (contents != known) mustSurvive.push_back(*contents);
    }
};

std::string SmallName(FuzzedDataProvider& script) { return script.ConsumeRandomLengthString(12); }

// What another program does to remote.ini.
void AnotherProgram(FuzzedDataProvider& script, Model& model) {
    switch (script.ConsumeIntegralInRange<int>(0, 6)) {
    case 0:
        model.Foreign(script.ConsumeRandomLengthString(400));
        break;
    case 1: {
        // A file an older copy of the program wrote: it is taken in whole.
        NullProfileView view;
        ProfileList profiles(view);
        ApplicationTable table;
        const int count = script.ConsumeIntegralInRange<int>(0, 3);
        for (int p = 0; p < count; ++p) {
            profiles.AddProfile(SmallName(script));
            profiles.SetProfileKey(static_cast<ButtonIndex>(script.ConsumeIntegralInRange<int>(0, 34)), SmallName(script));
        }
        table.SetProgramPath(static_cast<ButtonIndex>(script.ConsumeIntegralInRange<int>(0, 34)), SmallName(script));
        const RepeatSettings repeat{script.ConsumeIntegralInRange<int>(1, 20), script.ConsumeBool()};
        model.Foreign(SettingsFileBytes(model.files, SettingsFileText(profiles, table, repeat)));
        break;
    }
    case 2: {
        // A hand edit of what is there.
        auto found = model.files.Files.find(Path);
        if (found == model.files.Files.end()) break;
        std::string edited = found->second;
        const std::size_t at = script.ConsumeIntegralInRange<std::size_t>(0, edited.size());
        edited.insert(at, script.ConsumeRandomLengthString(16));
        model.Foreign(edited);
        break;
    }
    case 3:
        if (!model.backups.empty()) model.Foreign(model.backups.rbegin()->second);
        break;
    case 4:
        model.Foreign(std::nullopt);
        break;
    case 5:
        model.files.Held = !model.files.Held;
        break;
    default:
        break;
    }
}

// What the user changes in memory.
void UserEdit(FuzzedDataProvider& script, ProfileList& profiles, ApplicationTable& table, RepeatSettings& repeat) {
    const auto button = [&] { return static_cast<ButtonIndex>(script.ConsumeIntegralInRange<int>(0, 34)); };
    switch (script.ConsumeIntegralInRange<int>(0, 6)) {
    case 0:
        profiles.AddProfile(SmallName(script));
        break;
    case 1:
        profiles.SetProfileKey(button(), SmallName(script));
        break;
    case 2:
        profiles.RenameCurrentProfile(SmallName(script));
        break;
    case 3:
        profiles.DeleteProfile(script.ConsumeIntegralInRange<int>(-1, 4));
        break;
    case 4:
        table.SetProgramPath(button(), SmallName(script));
        break;
    case 5:
        table.SetLaunchWhileProfile(!table.LaunchWhileProfile());
        break;
    default:
        repeat = {script.ConsumeIntegralInRange<int>(1, 20), script.ConsumeBool()};
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider script(data, size);
    ScriptedFiles files(script);
    Model model{files, {}, {}};
    if (script.ConsumeBool()) model.Foreign(script.ConsumeRandomLengthString(400));

    const int runs = script.ConsumeIntegralInRange<int>(1, 4);
    for (int run = 0; run < runs && script.remaining_bytes() > 0; ++run) {
        AnotherProgram(script, model);
        const auto present = files.Files.find(Path);
        if (present != files.Files.end() && ProfileCountOf(present->second) > 32) return 0;

        NullProfileView view;
        ProfileList profiles(view);
        ApplicationTable table;
        SettingsStore store(files, Folder);
        RepeatSettings repeat = store.Load(profiles, table);
        // The store keeps [Lirc], [Keys], [Hid] and [Feedback] as it read them, and saves them so.
        const std::string loaded = SettingsFileText(profiles, table, repeat, store.Lirc(), store.Keys(), store.Hid(), store.Feedback());
        const bool unreadableAtStart = present != files.Files.end() && files.LastReadOfSettingsFailed;
        // A file read at start and taken in whole is in memory now: from here
        // on the user's changes to it are meant.
        model.known.reset();
        if (present != files.Files.end() && !files.LastReadOfSettingsFailed &&
            present->second == SettingsFileBytes(files, loaded)) {
            model.known = present->second;
            std::erase(model.mustSurvive, present->second);
        }
        if (store.LoadProblem().has_value() != files.LastReadOfSettingsFailed && present != files.Files.end())
            std::abort();  // a file that could not be read is said, and only then
        model.Check();

        const int steps = script.ConsumeIntegralInRange<int>(0, 12);
        for (int step = 0; step < steps && script.remaining_bytes() > 0; ++step) {
            switch (script.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                AnotherProgram(script, model);
                break;
            case 1: {
                const std::string text = SettingsFileText(profiles, table, repeat, store.Lirc(), store.Keys(), store.Hid(), store.Feedback());
                const std::string memory = SettingsFileBytes(files, text);
                const std::optional<std::string> before =
                    files.Files.count(Path) ? std::optional<std::string>(files.Files[Path]) : std::nullopt;
                try {
                    store.SaveSettings(profiles, table, repeat);
                    const std::optional<std::string> after =
                        files.Files.count(Path) ? std::optional<std::string>(files.Files[Path]) : std::nullopt;
                    // Saved, or nothing was changed and the file is untouched.
                    if (after != memory && !(text == loaded && after == before)) std::abort();
                    if (unreadableAtStart && !model.known && text == loaded && after != before) std::abort();
                    if (after == memory) model.known = memory;
                } catch (const std::system_error&) {
                    if (SettingsFileText(profiles, table, repeat, store.Lirc(), store.Keys(), store.Hid(), store.Feedback()) != text) std::abort();
                }
                model.NoteBackups();
                break;
            }
            default:
                UserEdit(script, profiles, table, repeat);
                break;
            }
            model.Check();
        }
    }
    return 0;
}
