// Times the settings store's load (one read of remote.ini for the profile
// list, the application table and the repeat settings) against reading the
// same remote.ini with one GetPrivateProfileStringA call per value (into the
// same profile list), for files of 100 and 1,000 profiles whose 35 keys all
// hold sequences. Prints the median of several runs and the ratio.
//
//   settings_load_timing [profiles...]     default: 100 1000
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "win32/Win32SettingsFile.h"

using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::win32;

namespace {

using Clock = std::chrono::steady_clock;

std::string NewFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "remote-timing-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void WriteFullSettings(Win32SettingsFile& files, const std::string& folder, int count) {
    NullProfileView view;
    ProfileList profiles{view};
    std::unique_ptr<tKeyLayout> first;
    std::unique_ptr<tKeyLayout>* tail = &first;
    for (int p = 0; p < count; ++p) {
        auto profile = std::make_unique<tKeyLayout>("Application window " + std::to_string(p));
        for (int b = 0; b < ButtonCount; ++b) profile->Keys[b] = "_CTRLDN_" + std::to_string(b % 10) + "_CTRLUP__ENTER_";
        *tail = std::move(profile);
        tail = &(*tail)->Next;
    }
    profiles.LoadProfiles(std::move(first));
    ApplicationTable table;
    for (int b = 0; b < ButtonCount; ++b)
        table.SetProgramPath(static_cast<ButtonIndex>(b), "C:\\Program Files\\Player\\player.exe");
    // Saved as a run of the program saves: it loaded what was there first.
    SettingsStore store(files, folder);
    NullProfileView loadedView;
    ProfileList loaded{loadedView};
    ApplicationTable loadedTable;
    store.Load(loaded, loadedTable);
    store.SaveSettings(profiles, table, {5, false});

    // As at a start of the program: the file was written a while ago (the
    // platform trusts its parsed copy of a file only once it is older than
    // two seconds).
    const std::string path = SettingsPath(folder);
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 3600ull * 10000000ull;
    const FILETIME hourAgo{time.LowPart, time.HighPart};
    SetFileTime(file, nullptr, nullptr, &hourAgo);
    CloseHandle(file);
}

std::string PlatformText(const std::string& path, const char* section, const char* key) {
    char buffer[1024];
    const DWORD length = GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, path.c_str());
    return std::string(buffer, length);
}

// The same work as our load, one platform call per value.
void LoadWithPlatform(const std::string& path, ProfileList& profiles, ApplicationTable& table) {
    const std::string programs = PlatformText(path, "Common", "Programs");
    (void)PlatformText(path, "Common", "RepeatCount");
    (void)PlatformText(path, "Common", "DisableRepeat");
    const int count = std::atoi(programs.c_str());
    std::unique_ptr<tKeyLayout> first;
    std::unique_ptr<tKeyLayout>* tail = &first;
    for (int p = 0; p < count; ++p) {
        const std::string section = "Prog" + std::to_string(p);
        auto profile = std::make_unique<tKeyLayout>(PlatformText(path, section.c_str(), "Progname"));
        for (int b = 0; b < ButtonCount; ++b)
            profile->Keys[b] = PlatformText(path, section.c_str(), std::to_string(b).c_str());
        *tail = std::move(profile);
        tail = &(*tail)->Next;
    }
    profiles.LoadProfiles(std::move(first));
    for (int b = 0; b < ButtonCount; ++b)
        table.SetProgramPath(static_cast<ButtonIndex>(b), PlatformText(path, "Applications", std::to_string(b).c_str()));
    table.SetLaunchWhileProfile(PlatformText(path, "Applications", "EPAR") == "1");
}

template <typename Load>
double MedianMilliseconds(int runs, Load load) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto begin = Clock::now();
        load();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {100, 1000};

    Win32SettingsFile files;
    const std::string folder = NewFolder();
    const std::string path = SettingsPath(folder);
    for (const int count : counts) {
        WriteFullSettings(files, folder, count);
        NullProfileView view;
        const double ours = MedianMilliseconds(9, [&] {
            ProfileList profiles{view};
            ApplicationTable table;
            SettingsStore(files, folder).Load(profiles, table);
        });
        const int platformRuns = count > 1000 ? 1 : 5;
        const double platform = MedianMilliseconds(platformRuns, [&] {
            ProfileList profiles{view};
            ApplicationTable table;
            LoadWithPlatform(path, profiles, table);
        });
        std::printf("%6d profiles (%zu kB): SettingsStore::Load %9.2f ms, "
                    "GetPrivateProfileStringA per value %10.2f ms, ratio %.1f\n",
                    count, files.ReadWholeFile(path).Bytes.size() / 1024, ours, platform, platform / ours);
    }
    DeleteFileA(path.c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
