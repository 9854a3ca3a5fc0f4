// The settings file against the real Win32 of Wine: the reader agrees with
// GetPrivateProfileStringA, and the file adapter replaces remote.ini safely.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Module.h"
#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "support/SettingsEdgeCases.h"
#include "win32/Win32SettingsFile.h"

using namespace telvo::remote;
using namespace telvo::config;
using namespace telvo::win32;
using telvo::base::ExecutableFolder;

namespace {

// A fresh folder of this test's own, with its separator.
std::string NewFolder(const std::string& name) {
    static int folders = 0;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // A new folder, never one an earlier run left (Wine gives process ids again).
    for (;;) {
        const std::string folder = std::string(temp) + "remote-settings-" + std::to_string(GetCurrentProcessId()) +
                                   "-" + std::to_string(++folders) + "-" + name + "\\";
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return folder;
    }
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD wrote = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(file);
}

std::string ReadBytes(const std::string& path) {
    const FileRead read = Win32SettingsFile().ReadWholeFile(path);
    return read.WasRead() ? read.Bytes : "<missing>";
}

// The file as the program reads it: Unicode through the system's code page.
ProfileFile ProgramsReading(const std::string& path) {
    return ProfileFile(ReadBytes(path), [](std::u16string_view text) { return Win32SettingsFile().AnsiText(text); });
}

// The most characters GetPrivateProfileStringA delivers into the program's
// buffer of 1024.
constexpr std::size_t PlatformLimit = 1023;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string PlatformRead(const std::string& path, const std::string& section, const std::string& key,
                         const char* defaultText) {
    char buffer[1024];
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultText, buffer, sizeof buffer, path.c_str());
    return std::string(buffer, length);
}

// One run of the program with its settings in folder: the store loads
// remote.ini at start; Save is the close.
struct ProgramRun {
    const std::string folder;
    const std::string path = SettingsPath(folder);
    Win32SettingsFile files;
    FakeProfileView view;
    ProfileList profiles{view};
    ApplicationTable table;
    SettingsStore store{files, folder};
    RepeatSettings repeat;

    explicit ProgramRun(std::string inFolder) : folder(std::move(inFolder)) { repeat = store.Load(profiles, table); }
    void Save() { store.SaveSettings(profiles, table, repeat); }
    std::string Text() const { return SettingsFileText(profiles, table, repeat); }
};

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
    int keptWhole = 0;  // values the platform cuts to its buffer
};

// Whether the platform's text is what a value means: the same, or, where
// the platform cuts a long value to its buffer, the start of it (a quoted
// value loses one character more to the closing quote's place).
bool PlatformMeans(const std::string& platform, const std::string& meant, Agreement& agreement) {
    ++agreement.reads;
    if (platform == meant) return true;
    if (platform.size() < PlatformLimit - 1 || meant.compare(0, platform.size(), platform) != 0) return false;
    ++agreement.keptWhole;
    return true;
}

// Compares every read of the file at path: present or not, the text that the
// program's values take (whole), and the number text (as the platform gives
// it).
void ExpectSameReads(const std::string& path, const std::vector<std::pair<std::string, std::string>>& reads,
                     Agreement& agreement, const std::string& trace) {
    const ProfileFile file = ProgramsReading(path);
    const char* absent = "<absent>";
    for (const auto& [section, key] : reads) {
        const std::string platform = PlatformRead(path, section, key, absent);
        const std::string where = trace + " [" + section + "] " + key;
        EXPECT_EQ(file.FindValue(section, key).has_value(), platform != absent) << where;
        const std::string ours = file.ReadText(section, key, absent);
        EXPECT_TRUE(PlatformMeans(platform, ours, agreement)) << where << ": ours \"" << ours << "\", platform \""
                                                              << platform << '"';
        EXPECT_EQ(file.ReadNumberText(section, key), PlatformRead(path, section, key, "")) << where;
    }
}

// What the program writes means to the platform what it meant to the
// program: every name, sequence and path, blanks and quotes included.
TEST(SettingsPlatform, WhatTheProgramWritesMeansTheSameToGetPrivateProfileString) {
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
        {"blanks and quotes",
         {" ", "  lead", "trail ", "\"q\"", "'s'", "\"", "\t", "\"\"", "'x\"", "\" x \"", "\"\"\"", "\x1a", " \"a\" ",
          "C:\\Program Files\\Player\\player.exe", "\"C:\\Program Files\\Player\\player.exe\""}},
        {"long", {long1500, std::string(1023, 'x'), std::string(1024, 'y'), " " + std::string(1021, 'q')}},
        {"8-bit", {"\xE4nderung", "\xC0\xFF", "caf\xE9", "\xA0nbsp\xA0"}},
        // 8-bit text that forms UTF-8 throughout, written with a mark (0x81
        // and 0x8D have no character in code page 1252).
        {"8-bit that reads as UTF-8", {"\xC3\xA9", "\xE2\x82\xAC", "\xC3\x81\xC3\x8D", "plain"}},
        {"odd", {"[Prog0]", ";comment", "[x", "]", "#"}},
    };
    for (const Written& c : cases) {
        // A run that starts without remote.ini, and closes with these values.
        ProgramRun run(NewFolder("written"));
        const std::string& path = run.path;
        ProfileList& profiles = run.profiles;
        ApplicationTable& table = run.table;
        for (int p = 0; p < 3; ++p) {
            profiles.AddProfile(c.values[p % c.values.size()]);
            for (int b = 0; b < ButtonCount; ++b)
                if ((b + p) % 4) profiles.SetProfileKey(static_cast<ButtonIndex>(b), c.values[(b + p) % c.values.size()]);
        }
        for (int b = 0; b < ButtonCount; ++b)
            if (b % 3) table.SetProgramPath(static_cast<ButtonIndex>(b), c.values[b % c.values.size()]);
        run.repeat = {11, true};
        run.Save();

        auto expectMeans = [&](const std::string& section, const std::string& key, const std::string& value) {
            const std::string platform = PlatformRead(path, section, key, "<absent>");
            EXPECT_TRUE(PlatformMeans(platform, value, agreement))
                << c.name << " [" << section << "] " << key << ": meant \"" << value << "\", platform \"" << platform
                << '"';
        };
        for (int b = 0; b < ButtonCount; ++b)
            expectMeans("Applications", std::to_string(b), table.ProgramPath(static_cast<ButtonIndex>(b)));
        int number = 0;
        for (const tKeyLayout* p = profiles.FirstLayout(); p; p = p->Next.get(), ++number) {
            const std::string section = "Prog" + std::to_string(number);
            expectMeans(section, "Progname", p->Name);
            for (int b = 0; b < ButtonCount; ++b) expectMeans(section, std::to_string(b), p->Keys[b]);
        }
        // Both readers agree on the written file, and the next run loads
        // what this one saved.
        ExpectSameReads(path, ProgramReads(), agreement, c.name);
        const ProgramRun next(run.folder);
        EXPECT_EQ(next.repeat, (RepeatSettings{11, true})) << c.name;
        EXPECT_EQ(next.Text(), run.Text()) << c.name;
    }
    EXPECT_GT(agreement.keptWhole, 0);
    std::printf("written files: %d reads agree, %d long values cut by the platform and kept whole here\n",
                agreement.reads, agreement.keptWhole);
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
    std::printf("edge cases: %d reads agree, %d long values cut by the platform and kept whole here\n", agreement.reads,
                agreement.keptWhole);
}

TEST(SettingsPlatform, MissingFileGivesDefaults) {
    const std::string folder = NewFolder("missing");
    Win32SettingsFile files;
    EXPECT_EQ(files.ReadWholeFile(SettingsPath(folder)).Result, FileRead::Outcome::Missing);
    const ProgramRun run(folder);
    EXPECT_EQ(run.repeat, RepeatSettings{});
    EXPECT_EQ(run.store.LoadProblem(), std::nullopt);
    EXPECT_EQ(run.profiles.FirstLayout(), nullptr);
    EXPECT_EQ(run.table.ProgramPath(0), "");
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
    EXPECT_EQ(files.ReadWholeFile(path).Bytes.size(), big.size());
    CloseHandle(reader);
}

// remote.ini as an earlier run of the program left it.
std::string SavedByAnEarlierRun(const std::string& folder) {
    ProgramRun earlier(folder);
    earlier.profiles.AddProfile("Earlier");
    earlier.Save();
    return ReadBytes(SettingsPath(folder));
}

// What the user changed in a run before its close.
void ChangeSettings(ProgramRun& run) {
    run.profiles.AddProfile("Media");
    run.profiles.SetProfileKey(3, "_ENTER_");
    run.table.SetProgramPath(1, "C:\\a.exe");
    run.repeat = {4, true};
}

std::error_code Win32Error(DWORD error) { return {static_cast<int>(error), std::system_category()}; }

// A failed close: the error carries the code and says the message, which
// names the file that failed; no temporary file and no backup is left; the
// settings in memory are unchanged. (That remote.ini is unchanged the caller
// checks once the cause is gone.)
void ExpectFailedSave(ProgramRun& run, std::error_code code, const std::string& message, const char* trace) {
    const std::string memory = run.Text();
    try {
        run.Save();
        ADD_FAILURE() << trace << ": no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), code) << trace;
        EXPECT_EQ(std::string(error.what()), message) << trace;
        std::printf("%s: %s\n", trace, error.what());
    }
    EXPECT_FALSE(Exists(run.path + ".tmp")) << trace;
    for (const std::string& name : run.files.FileNames(run.folder)) EXPECT_EQ(BackupNumber(name), 0) << trace << ": " << name;
    EXPECT_EQ(run.Text(), memory) << trace;
}

TEST(SettingsPlatform, SaveFailures) {
    const DWORD denied = ERROR_ACCESS_DENIED;
    ASSERT_FALSE(SystemErrorText(denied).empty());
    {
        // Another program keeps remote.ini open, sharing it for reading: the
        // run can check that it holds its own file, but cannot replace it.
        const std::string folder = NewFolder("held");
        const std::string earlier = SavedByAnEarlierRun(folder);
        ProgramRun run(folder);
        ChangeSettings(run);
        HANDLE held = CreateFileA(run.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        ExpectFailedSave(run, Win32Error(denied), "Cannot save " + run.path + ": " + SystemErrorText(denied), "held open");
        CloseHandle(held);
        EXPECT_EQ(ReadBytes(run.path), earlier);
        run.Save();  // the cause gone, the next close saves
        EXPECT_EQ(ReadBytes(run.path), run.Text());
    }
    {
        // Held without sharing: the store cannot read it to make sure that
        // replacing it loses nothing, so it does not try.
        const std::string folder = NewFolder("held-unshared");
        const std::string earlier = SavedByAnEarlierRun(folder);
        ProgramRun run(folder);
        ChangeSettings(run);
        HANDLE held = CreateFileA(run.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        ExpectFailedSave(run, std::make_error_code(std::errc::permission_denied),
                         "Cannot save " + run.path + ": it cannot be read to make sure that replacing it loses nothing: " +
                             SystemErrorText(ERROR_SHARING_VIOLATION) + " It is left as it is.",
                         "held open without sharing");
        // The adapter's own replace, under the same hold.
        try {
            run.files.ReplaceWholeFile(run.path, "new");
            ADD_FAILURE() << "replaced a file held without sharing";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), Win32Error(denied));
            EXPECT_EQ(std::string(error.what()), "Cannot save " + run.path + ": " + SystemErrorText(denied));
        }
        EXPECT_FALSE(Exists(run.path + ".tmp"));
        CloseHandle(held);
        EXPECT_EQ(ReadBytes(run.path), earlier);
        run.Save();
        EXPECT_EQ(ReadBytes(run.path), run.Text());
    }
    {
        const std::string folder = NewFolder("read-only");
        const std::string earlier = SavedByAnEarlierRun(folder);
        ProgramRun run(folder);
        ChangeSettings(run);
        ASSERT_TRUE(SetFileAttributesA(run.path.c_str(), FILE_ATTRIBUTE_READONLY));
        ExpectFailedSave(run, Win32Error(denied), "Cannot save " + run.path + ": " + SystemErrorText(denied),
                         "read-only file");
        SetFileAttributesA(run.path.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(ReadBytes(run.path), earlier);
    }
    {
        // The temporary file cannot be made where the folder is missing.
        ProgramRun run(NewFolder("gone") + "no such folder\\");
        ChangeSettings(run);
        const DWORD missing = ERROR_PATH_NOT_FOUND;
        ExpectFailedSave(run, Win32Error(missing),
                         "Cannot save " + run.path + ": cannot write the temporary file " + run.path + ".tmp: " +
                             SystemErrorText(missing),
                         "missing folder");
        EXPECT_FALSE(Exists(run.path));
    }
}

// A leftover remote.ini.tmp of a killed save that cannot be reused (held by
// another program, read-only, a folder) does not stop the save: another
// temporary name is taken, the leftover is left alone, and the save leaves no
// temporary file of its own.
TEST(SettingsPlatform, ALeftoverTemporaryInTheWayDoesNotStopTheSave) {
    struct Case {
        const char* name;
        HANDLE (*make)(const std::string& temporary);  // a handle to close afterwards, or none
    };
    const Case cases[] = {
        {"held open",
         [](const std::string& t) {
             WriteBytes(t, "leftover");
             return CreateFileA(t.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         }},
        {"read-only",
         [](const std::string& t) {
             WriteBytes(t, "leftover");
             SetFileAttributesA(t.c_str(), FILE_ATTRIBUTE_READONLY);
             return INVALID_HANDLE_VALUE;
         }},
        {"folder",
         [](const std::string& t) {
             CreateDirectoryA(t.c_str(), nullptr);
             return INVALID_HANDLE_VALUE;
         }},
    };
    for (const Case& c : cases) {
        const std::string folder = NewFolder("leftover");
        const std::string path = SettingsPath(folder);
        WriteBytes(path, "old");
        HANDLE held = c.make(path + ".tmp");
        WriteBytes(path + ".1.tmp", "older leftover");
        Win32SettingsFile files;
        files.ReplaceWholeFile(path, "new");
        EXPECT_EQ(ReadBytes(path), "new") << c.name;
        // The next save is not blocked by anything the first one left.
        files.ReplaceWholeFile(path, "newer");
        EXPECT_EQ(ReadBytes(path), "newer") << c.name;
        EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << c.name;
        EXPECT_TRUE(Exists(path + ".tmp")) << c.name;
        EXPECT_EQ(ReadBytes(path + ".1.tmp"), "older leftover") << c.name;
        EXPECT_FALSE(Exists(path + ".2.tmp")) << c.name;
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
}

TEST(SettingsPlatform, ReadsTellMissingFromUnreadable) {
    const std::string folder = NewFolder("reads");
    Win32SettingsFile files;
    EXPECT_EQ(files.ReadWholeFile(folder + "none.ini").Result, FileRead::Outcome::Missing);
    EXPECT_EQ(files.ReadWholeFile(folder + "none\\remote.ini").Result, FileRead::Outcome::Missing);

    WriteBytes(folder + "held.ini", "x");
    HANDLE held = CreateFileA((folder + "held.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CreateDirectoryA((folder + "folder.ini").c_str(), nullptr);
    // A sparse file just over the limit costs no disk.
    HANDLE large = CreateFileA((folder + "large.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    size.QuadPart = static_cast<LONGLONG>(MaxSettingsFileSize) + 1;
    ASSERT_TRUE(SetFilePointerEx(large, size, nullptr, FILE_BEGIN) && SetEndOfFile(large));
    CloseHandle(large);

    const std::pair<const char*, std::string> unreadable[] = {
        {"held.ini", SystemErrorText(ERROR_SHARING_VIOLATION)},
        {"folder.ini", "It is a folder, not a file."},
        {"large.ini", TooLargeProblem},
    };
    for (const auto& [name, problem] : unreadable) {
        const FileRead read = files.ReadWholeFile(folder + name);
        EXPECT_EQ(read.Result, FileRead::Outcome::Unreadable) << name;
        EXPECT_EQ(read.Problem, problem) << name;
    }
    CloseHandle(held);
}

TEST(SettingsPlatform, CreateNeverReplacesAndListsWhatIsThere) {
    const std::string folder = NewFolder("create");
    Win32SettingsFile files;
    EXPECT_TRUE(files.CreateWholeFile(folder + "remote.ini.bak", "first"));
    EXPECT_FALSE(files.CreateWholeFile(folder + "remote.ini.bak", "second"));
    EXPECT_EQ(ReadBytes(folder + "remote.ini.bak"), "first");
    std::vector<std::string> names = files.FileNames(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "remote.ini.bak"}));
}

// Text beyond the ANSI code page's reach comes through the system's
// conversion, as GetPrivateProfileStringA converts a marked file: the euro
// sign is 0x80 in code page 1252, which a Latin-1 mapping cannot give.
TEST(SettingsPlatform, UnicodeFilesComeThroughTheSystemsCodePage) {
    ASSERT_EQ(GetACP(), 1252u) << "the cases below are written for code page 1252";
    const std::string folder = NewFolder("unicode");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"utf8-mark.ini", "\xEF\xBB\xBF[P]\r\nk=\xE2\x82\xAC \xC3\xA4\r\n"},
        {"utf16-mark.ini", EdgeCaseBytes("\xFF\xFE[\0P\0]\0\r\0\n\0k\0=\0\xAC\x20 \0\xE4\0\r\0\n\0")},
        {"utf8-no-mark.ini", "[P]\r\nk=\xE2\x82\xAC \xC3\xA4\r\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(folder + c.name, c.bytes);
        EXPECT_EQ(ProgramsReading(folder + c.name).ReadText("P", "k", ""), "\x80 \xE4") << c.name;
    }
    // Without a mark the platform reads the bytes as they are; the program
    // reads the text that the editor saved.
    EXPECT_EQ(PlatformRead(folder + "utf8-no-mark.ini", "P", "k", ""), "\xE2\x82\xAC \xC3\xA4");
}

// 8-bit text that happens to be UTF-8 ("\xC3\xA9" is "Ã©" in code page
// 1252) is saved marked, through the system's conversion, and the next run
// takes that file in whole although its long value is compared in pieces; the
// same settings written otherwise are kept as a backup.
TEST(SettingsPlatform, MarkedFileOfTextThatReadsAsUtf8IsTakenWholeAsWritten) {
    ASSERT_EQ(GetACP(), 1252u) << "the case below is written for code page 1252";
    std::string value;
    for (int k = 0; k < 50000; ++k) value += "\xC3\xA9\xE2\x82\xAC";  // "Ã©â‚¬"
    const std::string folder = NewFolder("marked");
    {
        ProgramRun run(folder);
        run.profiles.AddProfile("Caf\xC3\xA9");
        run.profiles.SetProfileKey(2, value);
        run.Save();
    }
    const std::string own = ReadBytes(SettingsPath(folder));
    ASSERT_EQ(own.rfind("\xEF\xBB\xBF[Common]\r\n", 0), 0u);
    std::string edited = own;
    edited.replace(edited.find("Progname="), 9, "progname=");
    for (const std::string& bytes : {own, edited}) {
        const bool isOwn = bytes == own;
        WriteBytes(SettingsPath(folder), bytes);
        ProgramRun run(folder);
        EXPECT_EQ(run.profiles.FirstLayout()->Keys[2], value);
        run.Save();
        EXPECT_EQ(Exists(folder + SettingsBackupFileName), !isOwn) << (isOwn ? "own" : "edited");
        if (!isOwn) EXPECT_TRUE(ReadBytes(folder + SettingsBackupFileName) == edited);
    }
}

// Run only in a process whose ANSI code page is 932 (LC_ALL=ja_JP.UTF-8 for
// Wine): the check of a file's UTF-8 converts the program's text in pieces
// that end after an ASCII byte, which here is often the second byte of a
// character ("\x83\x41" is katakana A), never between the two.
TEST(SettingsJapaneseCodePage, TextIsComparedInPiecesThatKeepCharactersWhole) {
    ASSERT_EQ(GetACP(), 932u) << "the Japanese code page is not in effect";
    std::string katakana;
    for (int k = 0; k < 70000; ++k) katakana += "\x83\x41";
    int pieces = 0;
    const auto toUnicode = [&pieces](std::string_view text) {
        ++pieces;
        return Win32SettingsFile().UnicodeText(text);
    };
    // Each piece ends where a character does, and, after the "a", where one
    // begins (a cut at a fixed length would part them).
    for (const std::string& text : {katakana, "a" + katakana, katakana + "\x93\xFA" + katakana}) {
        const std::string utf8 = Utf8FromUtf16(Win32SettingsFile().UnicodeText(text));
        ASSERT_EQ(utf8.substr(utf8.size() - 3), "\xE3\x82\xA2");  // the code page is in effect
        pieces = 0;
        EXPECT_TRUE(IsUtf8Of(utf8, text, toUnicode)) << text.size();
        EXPECT_GT(pieces, 1);
        EXPECT_FALSE(IsUtf8Of(utf8.substr(0, utf8.size() - 3), text, toUnicode)) << text.size();
    }
}

TEST(SettingsPlatform, FileLockedAtStartIsNeverOverwritten) {
    // Another program holds remote.ini without sharing while the program
    // starts: the settings load as defaults, the start says so, and no save
    // may destroy it.
    const std::string folder = NewFolder("locked-at-start");
    const std::string path = SettingsPath(folder);
    const std::string original = "[Common]\r\nPrograms=1\r\n\r\n[Prog0]\r\nProgname=Player\r\n";
    WriteBytes(path, original);
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Win32SettingsFile files;
    FakeProfileView view;
    ProfileList profiles(view);
    ApplicationTable table;
    SettingsStore store(files, folder);
    const RepeatSettings repeat = store.Load(profiles, table);
    EXPECT_EQ(profiles.ProfileCount(), 0);
    ASSERT_TRUE(store.LoadProblem());
    std::printf("at start: %s\n", store.LoadProblem()->c_str());

    // Nothing changed: nothing is written, held or not.
    store.SaveSettings(profiles, table, repeat);
    profiles.AddProfile("Mine");
    EXPECT_THROW(store.SaveSettings(profiles, table, repeat), std::system_error);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(path), original);

    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(ReadBytes(folder + "remote.ini.bak"), original);
    EXPECT_EQ(ReadBytes(path), SettingsFileText(profiles, table, repeat));
}

TEST(SettingsPlatform, ExecutableFolderHoldsTheExecutable) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(Exists(folder + "platform_tests.exe")) << folder;
}

}  // namespace
