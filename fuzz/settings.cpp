// The reader of remote.ini and the two loads on arbitrary bytes: no crash, no
// sanitizer report, the repeat count held in 1..20, and whatever was loaded
// is saved and loaded again unchanged (8-bit text that happens to form UTF-8
// included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "support/FakeSettingsFile.h"

using namespace telvo::remote;
using namespace telvo::config;

namespace {

const std::string Folder = "C:\\Remote\\";

struct Loaded {
    NullProfileView view;
    ProfileList profiles{view};
    ApplicationTable table;
    RepeatSettings repeat;

    explicit Loaded(const std::string& bytes) {
        FakeSettingsFile files;
        files.Files[SettingsPath(Folder)] = bytes;
        repeat = LoadSettings(files, Folder, profiles);
        LoadApplicationTable(files, Folder, table);
    }
    std::string Text() const { return SettingsFileText(profiles, table, repeat); }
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

    // Loading tens of thousands of profiles takes seconds in this build;
    // the unit tests cover the largest counts.
    const auto count = ParseProfileInteger(file.ReadNumberText("Common", "Programs"));
    if (count && (static_cast<std::uint32_t>(*count) & 0xffffu) > 2048) return 0;

    const Loaded loaded(bytes);
    if (loaded.repeat.RepeatCount < 1 || loaded.repeat.RepeatCount > 20) std::abort();
    // A save of a large list costs much per input; the round trip is checked
    // on lists of up to 256 profiles.
    if (loaded.profiles.ProfileCount() <= 256) {
        const std::string saved = loaded.Text();
        FakeSettingsFile files;
        if (Loaded(SettingsFileBytes(files, saved)).Text() != saved) std::abort();
    }
    return 0;
}
