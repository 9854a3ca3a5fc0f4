// Saves and checks remote.ini for the tests of failed and interrupted saves,
// with the same file port and the same store the program uses on this
// platform. A save is one run of the program: a store loads remote.ini, as at
// start, and the close saves variant A or B through it. So a file an earlier
// run wrote is taken in whole and replaced without a backup, while any other
// file (a damaged one, one edited by hand) is kept as a backup first.
//
//   settings_tool save FOLDER PROFILES A|B   one run saving variant A or B;
//                                            exit 3 when the save fails (the
//                                            error on stderr), 4 if memory
//                                            changed too
//   settings_tool loop FOLDER PROFILES       prints "saving" once, then runs
//                                            saving A, B, A, B ... until killed
//   settings_tool check FOLDER PROFILES      prints A or B when remote.ini is
//                                            exactly that variant, else exit 1
//
// FOLDER ends with its separator, as the executable's folder does.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

#include "config/Settings.h"
#include "support/FakeProfileView.h"

#ifdef _WIN32
#include "win32/Win32SettingsFile.h"
using PlatformSettingsFile = telvo::win32::Win32SettingsFile;
#else
#include "support/PosixSettingsFile.h"
using PlatformSettingsFile = PosixSettingsFile;
#endif

using namespace telvo::remote;
using namespace telvo::config;

namespace {

// Settings whose text tells the two variants apart everywhere; B is larger.
struct Variant {
    NullProfileView view;
    ProfileList profiles{view};
    ApplicationTable table;
    RepeatSettings repeat;

    Variant(char name, int count) {
        const std::string filler(name == 'A' ? 8 : 24, name);
        for (int p = 0; p < count; ++p) {
            profiles.AddProfile(std::string(1, name) + std::to_string(p));
            for (int b = 0; b < ButtonCount; ++b)
                profiles.SetProfileKey(static_cast<ButtonIndex>(b), filler + std::to_string(b) + "_ENTER_");
        }
        for (int b = 0; b < ButtonCount; ++b)
            table.SetProgramPath(static_cast<ButtonIndex>(b), "C:\\" + filler + "\\" + std::to_string(b) + ".exe");
        table.SetLaunchWhileProfile(name == 'B');
        repeat = {name == 'A' ? 3 : 17, name == 'B'};
    }
    std::string Text() const { return SettingsFileText(profiles, table, repeat); }
};

// One run: the start loads remote.ini, the user makes the settings those of
// the variant, and the close saves them.
int Save(PlatformSettingsFile& files, const std::string& folder, int count, char name) {
    NullProfileView view;
    ProfileList started{view};
    ApplicationTable startedTable;
    SettingsStore store(files, folder);
    store.Load(started, startedTable);
    if (store.LoadProblem()) std::fprintf(stderr, "at start: %s\n", store.LoadProblem()->c_str());

    Variant variant(name, count);
    const std::string before = variant.Text();
    try {
        store.SaveSettings(variant.profiles, variant.table, variant.repeat);
        return 0;
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "error %d: %s\n", error.code().value(), error.what());
        return variant.Text() == before ? 3 : 4;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: settings_tool save|loop|check FOLDER PROFILES [A|B]\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string folder = argv[2];
    const int count = std::atoi(argv[3]);
    PlatformSettingsFile files;

    if (command == "save" && argc == 5) return Save(files, folder, count, argv[4][0]);
    if (command == "loop") {
        // Tells the script that the process is up, so that it kills the runs
        // themselves, not the start of the process.
        std::printf("saving\n");
        std::fflush(stdout);
        for (;;) {
            if (Save(files, folder, count, 'A') != 0 || Save(files, folder, count, 'B') != 0) return 3;
        }
    }
    if (command == "check") {
        const FileRead contents = files.ReadWholeFile(SettingsPath(folder));
        if (!contents.WasRead()) {
            std::printf("missing\n");
            return 1;
        }
        for (char name : {'A', 'B'}) {
            if (contents.Bytes == Variant(name, count).Text()) {
                std::printf("%c\n", name);
                return 0;
            }
        }
        std::printf("damaged: %zu bytes\n", contents.Bytes.size());
        return 1;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
