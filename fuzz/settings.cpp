// The reader of remote.ini and the settings store's load on arbitrary bytes:
// no crash, no sanitizer report, every lookup of 8-bit text the same as the
// direct reading of the rules (SlowFindValue), the repeat count held in
// 1..20, and whatever a run loaded is saved and loaded by the next run
// unchanged (8-bit text that happens to form UTF-8 included), which takes
// that file in whole: its save keeps no backup. The input itself is never
// lost: the first run's save replaces it only when it holds nothing but what
// was loaded, and keeps it as a backup otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "support/FakeSettingsFile.h"
#include "support/SlowProfileFile.h"

using namespace telvo::remote;
using namespace telvo::config;

namespace {

const std::string Folder = "C:\\Remote\\";

// One run of the program on files: the store's load, and its save.
struct Run {
    NullProfileView view;
    ProfileList profiles{view};
    ApplicationTable table;
    SettingsStore store;
    RepeatSettings repeat;

    explicit Run(FakeSettingsFile& files) : store(files, Folder) { repeat = store.Load(profiles, table); }
    void Save() { store.SaveSettings(profiles, table, repeat); }
    std::string Text() const { return SettingsFileText(profiles, table, repeat, store.Lirc(), store.Keys(), store.Hid(), store.Feedback()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const ProfileFile file(bytes);
    for (const char* section : {"Common", "Prog0", "", " x "}) {
        for (const char* key : {"Programs", "0", "RepeatCount", ""}) {
            (void)file.ReadText(section, key, "default");
            (void)file.ReadNumberText(section, key);
            (void)file.ReadInteger(section, key, 5);
            (void)file.ReadYesNo(section, key, true);
        }
    }
    (void)ParseProfileInteger(bytes);

    // Text the reader takes as it is: every name the input holds (as written,
    // blanks and letter case included) as section and as key.
    const bool converted = bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 ||
                           bytes.rfind("\xFE\xFF", 0) == 0 || ReadsAsUtf8(bytes);
    if (!converted) {
        std::vector<std::string_view> names{"", "Common", "prog0", "0"};
        const std::string_view text(bytes);
        for (std::size_t begin = 0; begin < text.size() && names.size() < 24;) {
            std::size_t end = text.find_first_of("\r\n", begin);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(begin, end - begin);
            names.push_back(line.substr(0, line.find('=')));
            const std::size_t open = line.find('['), close = line.rfind(']');
            if (open != std::string_view::npos && close != std::string_view::npos && close > open)
                names.push_back(line.substr(open + 1, close - open - 1));
            begin = end + 1;
        }
        for (const std::string_view section : names)
            for (const std::string_view key : names)
                if (file.FindValue(section, key) != SlowFindValue(text, section, key)) std::abort();
    }

    // Loading tens of thousands of profiles takes seconds in this build;
    // the unit tests cover the largest counts.
    const auto count = ParseProfileInteger(file.ReadNumberText("Common", "Programs"));
    if (count && (static_cast<std::uint32_t>(*count) & 0xffffu) > 2048) return 0;

    FakeSettingsFile files;
    files.Files[SettingsPath(Folder)] = bytes;
    Run first(files);
    if (first.repeat.RepeatCount < 1 || first.repeat.RepeatCount > 20) std::abort();
    // A save of a large list costs much per input; the round trip is checked
    // on lists of up to 256 profiles.
    if (first.profiles.ProfileCount() <= 256) {
        first.Save();
        const std::map<std::string, std::string> saved = files.Files;
        // What memory holds is written, and the input is that file or its
        // backup: nothing is lost.
        if (saved.at(SettingsPath(Folder)) != SettingsFileBytes(files, first.Text())) std::abort();
        const auto backup = saved.find(Folder + SettingsBackupFileName);
        if (saved.at(SettingsPath(Folder)) != bytes && (backup == saved.end() || backup->second != bytes)) std::abort();
        Run next(files);
        if (next.Text() != first.Text()) std::abort();
        next.Save();
        if (files.Files != saved) std::abort();
    }
    return 0;
}
