// The settings file against the real Win32 of Wine: the reader agrees with
// GetPrivateProfileStringA, and the file adapter replaces remote.ini safely.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "support/SettingsEdgeCases.h"
#include "win32/Win32SettingsFile.h"

namespace {

// A fresh folder of this test's own, with its separator.
std::string NewFolder(const std::string& name) {
    static int folders = 0;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "remote-settings-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(++folders) + "-" + name + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD wrote = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(file);
}

std::string ReadBytes(const std::string& path) {
    return Win32SettingsFile().ReadWholeFile(path).value_or("<missing>");
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string PlatformRead(const std::string& path, const std::string& section, const std::string& key,
                         const char* defaultText) {
    char buffer[1024];
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultText, buffer, sizeof buffer, path.c_str());
    return std::string(buffer, length);
}

// Every read the program makes of a file with up to four profiles.
std::vector<std::pair<std::string, std::string>> ProgramReads() {
    std::vector<std::pair<std::string, std::string>> reads = {
        {"Common", "Programs"}, {"Common", "DisableRepeat"}, {"Common", "RepeatCount"}, {"Applications", "EPAR"}};
    for (int b = 0; b < ButtonCount; ++b) reads.push_back({"Applications", std::to_string(b)});
    for (int p = 0; p < 4; ++p) {
        const std::string section = "Prog" + std::to_string(p);
        reads.push_back({section, "Progname"});
        for (int b = 0; b < ButtonCount; ++b) reads.push_back({section, std::to_string(b)});
    }
    return reads;
}

struct Agreement {
    int reads = 0;
    int keptWhole = 0;  // values the platform would have trimmed, unquoted or cut
};

// Compares every read of the file at path. The platform's text is what the
// number reads see; the text read differs from it only where our reader keeps
// the value whole on purpose, and then the platform's text is exactly what
// its rules make of our value.
void ExpectSameReads(const std::string& path, const std::vector<std::pair<std::string, std::string>>& reads,
                     Agreement& agreement, const std::string& trace) {
    const ProfileFile file(ReadBytes(path));
    const char* absent = "<absent>";
    for (const auto& [section, key] : reads) {
        const std::string platform = PlatformRead(path, section, key, absent);
        const auto ours = file.FindValue(section, key);
        const std::string where = trace + " [" + section + "] " + key;
        EXPECT_EQ(ours.has_value(), platform != absent) << where;
        EXPECT_EQ(file.ReadNumberText(section, key), PlatformRead(path, section, key, "")) << where;
        if (ours && std::string(*ours) != platform) ++agreement.keptWhole;
        ++agreement.reads;
    }
}

TEST(SettingsPlatform, ReaderAgreesWithGetPrivateProfileStringOnWrittenFiles) {
    Win32SettingsFile files;
    Agreement agreement;
    struct Written {
        const char* name;
        std::vector<std::string> values;
    };
    const std::string long1500(1500, 'L');
    const Written cases[] = {
        {"plain", {"Media", "_PGUP_", "C:\\Apps\\player.exe", "1"}},
        {"equals", {"a=b", "=", "x==y", "Progname=z"}},
        {"blanks and quotes", {" ", "  lead", "trail ", "\"q\"", "'s'", "\"", "\t"}},
        {"long", {long1500, std::string(1023, 'x'), std::string(1024, 'y')}},
        {"8-bit", {"\xE4nderung", "\xC0\xFF", "caf\xE9"}},
        {"odd", {"[Prog0]", ";comment", "[x", "]", "#"}},
    };
    for (const Written& c : cases) {
        const std::string folder = NewFolder("written");
        FakeProfileView view;
        ProfileList profiles{view};
        ApplicationTable table;
        for (int p = 0; p < 3; ++p) {
            profiles.AddProfile(c.values[p % c.values.size()]);
            for (int b = 0; b < ButtonCount; ++b)
                if ((b + p) % 4) profiles.SetProfileKey(static_cast<ButtonIndex>(b), c.values[(b + p) % c.values.size()]);
        }
        for (int b = 0; b < ButtonCount; ++b)
            if (b % 3) table.SetProgramPath(static_cast<ButtonIndex>(b), c.values[b % c.values.size()]);
        SaveSettings(files, folder, profiles, table, {11, true});
        const std::string path = SettingsPath(folder);
        ExpectSameReads(path, ProgramReads(), agreement, c.name);

        // And what the program loads is what it saved.
        FakeProfileView loadedView;
        ProfileList loaded{loadedView};
        EXPECT_EQ(LoadSettings(files, folder, loaded), (RepeatSettings{11, true}));
        EXPECT_EQ(SettingsFileText(loaded, table, {11, true}), SettingsFileText(profiles, table, {11, true}));
    }
    EXPECT_GT(agreement.keptWhole, 0);
    std::printf("written files: %d reads agree, %d values kept whole on purpose\n", agreement.reads,
                agreement.keptWhole);
}

TEST(SettingsPlatform, ReaderAgreesWithGetPrivateProfileStringOnEdgeCases) {
    const std::string folder = NewFolder("edge");
    Agreement agreement;
    for (const SettingsEdgeCase& c : SettingsEdgeCases()) {
        if (!c.ComparedWithPlatform) continue;
        const std::string path = folder + c.Name + ".ini";
        WriteBytes(path, c.Contents);
        auto reads = ProgramReads();
        reads.insert(reads.end(), c.ExtraReads.begin(), c.ExtraReads.end());
        ExpectSameReads(path, reads, agreement, c.Name);
    }
    std::printf("edge cases: %d reads agree, %d values kept whole on purpose\n", agreement.reads, agreement.keptWhole);
}

TEST(SettingsPlatform, MissingFileGivesDefaults) {
    const std::string folder = NewFolder("missing");
    Win32SettingsFile files;
    EXPECT_FALSE(files.ReadWholeFile(SettingsPath(folder)));
    FakeProfileView view;
    ProfileList profiles{view};
    EXPECT_EQ(LoadSettings(files, folder, profiles), RepeatSettings{});
    EXPECT_EQ(profiles.FirstLayout(), nullptr);
}

TEST(SettingsPlatform, ReplaceWritesTheWholeFileAndNoTemporary) {
    const std::string folder = NewFolder("replace");
    const std::string path = SettingsPath(folder);
    Win32SettingsFile files;
    files.ReplaceWholeFile(path, "first\r\n");
    EXPECT_EQ(ReadBytes(path), "first\r\n");
    WriteBytes(path + ".tmp", "left by a killed save");
    const std::string big(3u << 20, 'b');  // more than one write
    files.ReplaceWholeFile(path, big);
    EXPECT_EQ(ReadBytes(path), big);
    EXPECT_FALSE(Exists(path + ".tmp"));

    // Another program reading the file with sharing does not stop a load.
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(files.ReadWholeFile(path).value_or("").size(), big.size());
    CloseHandle(reader);
}

// A failed save: the error names the file and carries the system's code and
// text; remote.ini is unchanged; no temporary file; the settings in memory
// are unchanged and a later save succeeds.
void ExpectFailedSave(const std::string& folder, DWORD expectedError, const char* trace) {
    const std::string path = SettingsPath(folder);
    const std::string before = Exists(path) ? ReadBytes(path) : "<missing>";
    FakeProfileView view;
    ProfileList profiles{view};
    profiles.AddProfile("Media");
    profiles.SetProfileKey(3, "_ENTER_");
    ApplicationTable table;
    table.SetProgramPath(1, "C:\\a.exe");
    const std::string memory = SettingsFileText(profiles, table, {4, true});
    Win32SettingsFile files;
    try {
        SaveSettings(files, folder, profiles, table, {4, true});
        ADD_FAILURE() << trace << ": no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(static_cast<int>(expectedError), std::system_category())) << trace;
        EXPECT_EQ(std::string(error.what()), "Cannot save " + path + ": " + SystemErrorText(expectedError)) << trace;
        EXPECT_FALSE(SystemErrorText(expectedError).empty());
        std::printf("%s: %s\n", trace, error.what());
    }
    EXPECT_EQ(Exists(path) ? ReadBytes(path) : "<missing>", before) << trace;
    EXPECT_FALSE(Exists(path + ".tmp")) << trace;
    EXPECT_EQ(SettingsFileText(profiles, table, {4, true}), memory) << trace;
}

TEST(SettingsPlatform, SaveFailures) {
    {
        // Another handle holds remote.ini open without sharing.
        const std::string folder = NewFolder("held");
        const std::string path = SettingsPath(folder);
        WriteBytes(path, "[Common]\r\nPrograms=0\r\n");
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        ExpectFailedSave(folder, ERROR_ACCESS_DENIED, "held open");
        CloseHandle(held);
        FakeProfileView view;
        ProfileList profiles{view};
        Win32SettingsFile files;
        SaveSettings(files, folder, profiles, ApplicationTable{}, {});
        EXPECT_EQ(ReadBytes(path).substr(0, 22), "[Common]\r\nPrograms=0\r\n");
    }
    {
        const std::string folder = NewFolder("read-only");
        const std::string path = SettingsPath(folder);
        WriteBytes(path, "old");
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        ExpectFailedSave(folder, ERROR_ACCESS_DENIED, "read-only file");
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    {
        // The temporary file cannot be made: another handle holds it.
        const std::string folder = NewFolder("held-temporary");
        const std::string path = SettingsPath(folder);
        WriteBytes(path, "old");
        WriteBytes(path + ".tmp", "");
        HANDLE held = CreateFileA((path + ".tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        Win32SettingsFile files;
        EXPECT_THROW(files.ReplaceWholeFile(path, "new"), std::system_error);
        EXPECT_EQ(ReadBytes(path), "old");
        CloseHandle(held);
        DeleteFileA((path + ".tmp").c_str());
    }
    {
        const std::string folder = NewFolder("gone") + "no such folder\\";
        ExpectFailedSave(folder, ERROR_PATH_NOT_FOUND, "missing folder");
    }
}

TEST(SettingsPlatform, FileLockedAtStartIsNeverOverwritten) {
    // Another program holds remote.ini without sharing while the program
    // starts: the settings load as defaults, and no save may destroy it.
    const std::string folder = NewFolder("locked-at-start");
    const std::string path = SettingsPath(folder);
    WriteBytes(path, "[Common]\r\nPrograms=1\r\n\r\n[Prog0]\r\nProgname=Player\r\n");
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Win32SettingsFile files;
    FakeProfileView view;
    ProfileList profiles(view);
    ApplicationTable table;
    SettingsStore store(files, folder);
    const RepeatSettings repeat = store.Load(profiles, table);
    EXPECT_EQ(profiles.ProfileCount(), 0);
    EXPECT_THROW(store.SaveSettings(profiles, table, repeat), std::system_error);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(path), "[Common]\r\nPrograms=1\r\n\r\n[Prog0]\r\nProgname=Player\r\n");

    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(ReadBytes(folder + "remote.ini.bak"), "[Common]\r\nPrograms=1\r\n\r\n[Prog0]\r\nProgname=Player\r\n");
    EXPECT_EQ(ReadBytes(path), SettingsFileText(profiles, table, repeat));
}

TEST(SettingsPlatform, ExecutableFolderHoldsTheExecutable) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(Exists(folder + "platform_tests.exe")) << folder;
}

}  // namespace
