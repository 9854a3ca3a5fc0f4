#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "support/FakeSettingsFile.h"

using namespace telvo::remote;
using namespace telvo::config;

namespace {

using Lines = std::vector<std::string>;

const std::string Folder = "C:\\Apps\\Telvo\\";
const std::string Path = "C:\\Apps\\Telvo\\remote.ini";

Lines SplitCrLf(const std::string& text) {
    Lines lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    EXPECT_EQ(begin, text.size()) << "text after the last CR LF";
    return lines;
}

std::string JoinCrLf(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// One run of the program: a store that loads remote.ini at start into the
// lists it fills, and Save, the close. Tests see what the program does.
struct ProgramRun {
    FakeSettingsFile ownFiles;  // for a run on a remote.ini of its own
    FakeProfileView view;
    ProfileList profiles{view};
    ApplicationTable table;
    SettingsStore store;
    RepeatSettings repeat;

    explicit ProgramRun(FakeSettingsFile& files) : store(files, Folder) { repeat = store.Load(profiles, table); }
    // A run that starts with remote.ini holding text.
    explicit ProgramRun(const std::string& text) : store(ownFiles, Folder) {
        ownFiles.Files[Path] = text;
        repeat = store.Load(profiles, table);
    }
    void Save() { store.SaveSettings(profiles, table, repeat); }
    Lines Names() const {
        Lines names;
        for (const tKeyLayout* p = profiles.FirstLayout(); p; p = p->Next.get()) names.push_back(p->Name);
        return names;
    }
    std::string Text() const { return SettingsFileText(profiles, table, repeat); }
};

TEST(Settings, PathIsTheFolderPlusTheFileName) {
    EXPECT_EQ(SettingsPath(Folder), Path);
}

TEST(Settings, WithoutAFileEverythingHasItsDefault) {
    FakeSettingsFile files;
    ProgramRun run(files);
    EXPECT_EQ(run.repeat, (RepeatSettings{5, false}));
    EXPECT_EQ(run.store.LoadProblem(), std::nullopt);
    EXPECT_EQ(run.profiles.FirstLayout(), nullptr);
    EXPECT_EQ(run.profiles.CurrentLayout(), nullptr);
    EXPECT_TRUE(run.view.Calls.empty());  // no entry selected, column 1 untouched
    EXPECT_FALSE(run.table.LaunchWhileProfile());
    for (int b = 0; b < ButtonCount; ++b) EXPECT_EQ(run.table.ProgramPath(static_cast<ButtonIndex>(b)), "");

    // The first close writes 43 lines, and nothing else.
    run.Save();
    Lines expected = {"[Common]", "Programs=0", "DisableRepeat=0", "RepeatCount=5", "", "[Applications]", "EPAR=0"};
    for (int b = 0; b < ButtonCount; ++b) expected.push_back(std::to_string(b) + "=");
    expected.push_back("");
    EXPECT_EQ(files.Files, (std::map<std::string, std::string>{{Path, JoinCrLf(expected)}}));
}

TEST(Settings, SavedFileIsExactlyTheDocumentedOne) {
    FakeSettingsFile files;
    ProgramRun run(files);
    run.table.SetProgramPath(2, "C:\\Apps\\player.exe");
    run.profiles.AddProfile("Media");
    run.profiles.SetProfileKey(3, "1");
    run.profiles.SetProfileKey(29, "_PGUP_");
    run.profiles.AddProfile("Editor");
    run.profiles.SetProfileKey(0, "a=b");
    run.table.SetLaunchWhileProfile(true);
    run.repeat = {12, true};
    run.Save();

    Lines expected = {"[Common]", "Programs=2", "DisableRepeat=1", "RepeatCount=12", "", "[Applications]", "EPAR=1"};
    for (int b = 0; b < ButtonCount; ++b) expected.push_back(std::to_string(b) + "=" + (b == 2 ? "C:\\Apps\\player.exe" : ""));
    expected.push_back("");
    expected.insert(expected.end(), {"[Prog0]", "Progname=Media"});
    for (int b = 0; b < ButtonCount; ++b)
        expected.push_back(std::to_string(b) + "=" + (b == 3 ? "1" : b == 29 ? "_PGUP_" : ""));
    expected.push_back("");
    expected.insert(expected.end(), {"[Prog1]", "Progname=Editor", "0=a=b"});
    for (int b = 1; b < ButtonCount; ++b) expected.push_back(std::to_string(b) + "=");
    expected.push_back("");

    const std::string& text = files.Files[Path];
    EXPECT_EQ(text, JoinCrLf(expected));
    EXPECT_EQ(text, run.Text());
    EXPECT_EQ(SplitCrLf(text).size(), 43u + 38u * 2u);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST(Settings, SectionsAreNumberedInListOrderAfterDeletes) {
    FakeSettingsFile files;
    ProgramRun run(files);
    for (const char* name : {"P0", "P1", "P2", "P3", "P4"}) run.profiles.AddProfile(name);
    run.profiles.DeleteProfile(1);
    run.profiles.DeleteProfile(2);  // P3
    run.Save();
    const Lines lines = SplitCrLf(files.Files[Path]);
    ASSERT_EQ(lines.size(), 43u + 38u * 3u);
    EXPECT_EQ(lines[1], "Programs=3");
    const char* sections[][2] = {{"[Prog0]", "Progname=P0"}, {"[Prog1]", "Progname=P2"}, {"[Prog2]", "Progname=P4"}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(lines[43 + 38 * k], sections[k][0]);
        EXPECT_EQ(lines[43 + 38 * k + 1], sections[k][1]);
    }
}

// Runs in turn, each starting with what the one before saved and closing with
// other repeat settings: every run gets everything back, and takes the file
// in whole (replaced without a backup), whatever the values hold.
TEST(Settings, SaveAndLoadGiveBackEverything) {
    FakeSettingsFile files;
    ProgramRun first(files);
    const std::string long1500(1500, 'L');
    const Lines names = {"Media", "", "  padded  ", "\"quoted\"", "Media", "a=b", "[Prog9]", ";x", "\xE4\xFC"};
    const Lines values = {" ", "  lead", "trail\t", "'q'", "\"\"", "x=y=z", "_ALTDN_a_ALTUP_", "; not a comment", long1500,
                          "=", "[Common]", "\x1a", "\xFF\xFE"};
    std::vector<KeySequences> keys;
    for (std::size_t n = 0; n < names.size(); ++n) {
        first.profiles.AddProfile(names[n]);
        for (int b = 0; b < ButtonCount; ++b)
            first.profiles.SetProfileKey(static_cast<ButtonIndex>(b), (b + n) % 3 ? "" : values[(b + n) % values.size()]);
        keys.push_back(first.profiles.CurrentLayout()->Keys);
    }
    for (int b = 0; b < ButtonCount; ++b)
        first.table.SetProgramPath(static_cast<ButtonIndex>(b),
                                   b % 2 ? values[b % values.size()] : "C:\\p\\" + std::to_string(b) + ".exe -x");
    first.table.SetLaunchWhileProfile(true);
    const ApplicationTable table = first.table;

    const RepeatSettings repeats[] = {{1, true}, {20, false}, {7, true}};
    first.repeat = repeats[0];
    first.Save();
    for (std::size_t k = 0; k < std::size(repeats); ++k) {
        ProgramRun loaded(files);
        EXPECT_EQ(loaded.repeat, repeats[k]);
        EXPECT_EQ(loaded.Names(), names);
        std::size_t n = 0;
        for (const tKeyLayout* p = loaded.profiles.FirstLayout(); p && n < keys.size(); p = p->Next.get(), ++n)
            EXPECT_EQ(p->Keys, keys[n]) << p->Name;
        for (int b = 0; b < ButtonCount; ++b)
            EXPECT_EQ(loaded.table.ProgramPath(static_cast<ButtonIndex>(b)), table.ProgramPath(static_cast<ButtonIndex>(b)));
        EXPECT_TRUE(loaded.table.LaunchWhileProfile());
        // Loading shows the first profile.
        EXPECT_EQ(loaded.profiles.CurrentLayout(), loaded.profiles.FirstLayout());
        EXPECT_EQ(loaded.view.Entries, names);
        EXPECT_EQ(loaded.view.Selected, 0);
        EXPECT_EQ(loaded.view.Column, keys[0]);

        if (k + 1 < std::size(repeats)) {
            loaded.repeat = repeats[k + 1];
            loaded.Save();
            EXPECT_EQ(files.Files.size(), 1u) << "a backup of the program's own file";
        }
    }
}

TEST(Settings, ALineBreakEndsAValueWithoutBreakingTheFile) {
    FakeSettingsFile files;
    {
        ProgramRun run(files);
        run.profiles.AddProfile("two\r\nlines");
        run.profiles.SetProfileKey(0, "a\nProgname=injected");
        run.profiles.SetProfileKey(1, "b\r[Common]");
        run.table.SetProgramPath(0, "c\n[Prog0]");
        run.Save();
    }
    EXPECT_EQ(SplitCrLf(files.Files[Path]).size(), 43u + 38u);

    const ProgramRun loaded(files);
    EXPECT_EQ(loaded.Names(), Lines{"two"});
    EXPECT_EQ(loaded.profiles.FirstLayout()->Keys[0], "a");
    EXPECT_EQ(loaded.profiles.FirstLayout()->Keys[1], "b");
    EXPECT_EQ(loaded.table.ProgramPath(0), "c");
}

// 8-bit text whose characters happen to form UTF-8 (here "Ã©" and "â‚¬" of
// code page 1252) would be read back as UTF-8: such a file is written in
// UTF-8 after a byte-order mark instead, and comes back as it was.
TEST(Settings, TextThatWouldReadAsUtf8IsWrittenMarked) {
    struct Case {
        const char* name;
        bool marked;
    };
    const Case cases[] = {
        {"plain", false},
        {"\xE4nderung", false},  // a code page letter before ASCII: no UTF-8
        {"\xC3\xA9", true},
        {"\xE2\x82\xAC and \xC3\x81", true},
    };
    for (const Case& c : cases) {
        FakeSettingsFile files;
        ProgramRun run(files);
        run.profiles.AddProfile(c.name);
        run.profiles.SetProfileKey(1, c.name);
        run.Save();
        const std::string bytes = files.Files[Path];
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF[Common]\r\n", 0) == 0, c.marked) << c.name;
        EXPECT_EQ(bytes == run.Text(), !c.marked) << c.name;

        ProgramRun loaded(files);
        EXPECT_EQ(loaded.Names(), Lines{c.name});
        EXPECT_EQ(loaded.profiles.FirstLayout()->Keys[1], c.name);
        // The next run takes such a file in whole: no backup before it is
        // replaced.
        loaded.profiles.AddProfile("more");
        loaded.Save();
        EXPECT_EQ(files.Files.size(), 1u) << c.name;
    }
}

TEST(Settings, RepeatSettingsFromTheFile) {
    struct Case {
        const char* lines;
        RepeatSettings repeat;
    };
    const Case cases[] = {
        {"RepeatCount=0x0A", {10, false}},
        {"RepeatCount=50", {20, false}},  // held in 1..20 as RepCount holds it
        {"RepeatCount=0", {1, false}},
        {"RepeatCount=-7", {1, false}},
        {"RepeatCount=abc", {5, false}},
        {"RepeatCount=", {5, false}},
        {"RepeatCount=$14", {20, false}},
        {"DisableRepeat=2", {5, true}},
        {"DisableRepeat=-1", {5, true}},
        {"DisableRepeat=yes", {5, false}},
        {"DisableRepeat=1\r\nRepeatCount=3", {3, true}},
    };
    for (const Case& c : cases) {
        const ProgramRun loaded(std::string("[Common]\r\n") + c.lines + "\r\n");
        EXPECT_EQ(loaded.repeat, c.repeat) << c.lines;
    }
}

TEST(Settings, ProfileCountFromTheFile) {
    const std::string sections = "[Prog0]\r\nProgname=A\r\n[Prog1]\r\nProgname=B\r\n[Prog65534]\r\nProgname=Last\r\n";
    Lines largest(65535, "");  // -1: the most remote.ini can count
    largest[0] = "A";
    largest[1] = "B";
    largest.back() = "Last";
    struct Case {
        const char* programs;
        Lines names;
    };
    const Case cases[] = {
        {"0", {}},
        {"abc", {}},
        {"0x2", {}},  // the count is parsed without taking "0x" as "$"
        {"", {}},
        {"$2", {"A", "B"}},
        {"2", {"A", "B"}},
        {"65537", {"A"}},  // the lower 16 bits
        {"65536", {}},
        {"3", {"A", "B", ""}},  // a missing section below the count still yields a profile
        {"-1", largest},
    };
    for (const Case& c : cases) {
        const ProgramRun loaded(std::string("[Common]\r\nPrograms=") + c.programs + "\r\n" + sections);
        EXPECT_EQ(loaded.Names(), c.names) << c.programs;
        EXPECT_EQ(loaded.view.Entries, c.names) << c.programs;
        EXPECT_EQ(loaded.profiles.CurrentLayout(), loaded.profiles.FirstLayout()) << c.programs;
    }
}

TEST(Settings, ProfilesComeInSectionNumberOrderWithEmptyDefaults) {
    const ProgramRun loaded(
        "[Prog1]\r\nProgname=Second\r\n0=s0\r\n"
        "[Common]\r\nPrograms=3\r\n"
        "[Prog0]\r\n0=f0\r\n34=f34\r\n"  // no Progname: the empty text
        "[Prog2]\r\nprogname=Third\r\n5=t5\r\n"
        "[Prog3]\r\nProgname=Never read\r\n"
        "[Applications]\r\n1=one.exe\r\nEPAR=0x1\r\n");
    EXPECT_EQ(loaded.Names(), (Lines{"", "Second", "Third"}));
    KeySequences first{};
    first[0] = "f0";
    first[34] = "f34";
    EXPECT_EQ(loaded.profiles.FirstLayout()->Keys, first);
    const tKeyLayout* third = loaded.profiles.FirstLayout()->Next->Next.get();
    for (int b = 0; b < ButtonCount; ++b) EXPECT_EQ(third->Keys[b], b == 5 ? "t5" : "");  // never "2"
    for (int b = 0; b < ButtonCount; ++b)
        EXPECT_EQ(loaded.table.ProgramPath(static_cast<ButtonIndex>(b)), b == 1 ? "one.exe" : "");  // never the one before
    EXPECT_TRUE(loaded.table.LaunchWhileProfile());
    EXPECT_EQ(loaded.view.Calls.front(), "Add ");
    EXPECT_EQ(loaded.view.Calls[3], "Select 0");
    EXPECT_EQ(loaded.view.Calls[4], "Show");
}

// The file an earlier run wrote, replaced by a save that fails (a full disk):
// the error names the file, and neither the file nor memory changes.
TEST(Settings, AFailedSaveThrowsAndChangesNothing) {
    FakeSettingsFile files;
    ProgramRun(files).Save();
    const std::string before = files.Files[Path];
    ProgramRun run(files);
    run.profiles.AddProfile("Media");
    run.profiles.SetProfileKey(7, "x");
    run.table.SetProgramPath(1, "a.exe");
    run.repeat = {9, true};
    files.FailReplaceWith = std::make_error_code(std::errc::no_space_on_device);
    try {
        run.Save();
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_space_on_device);
        EXPECT_NE(std::string(error.what()).find(Path), std::string::npos) << error.what();
    }
    EXPECT_EQ(files.Files, (std::map<std::string, std::string>{{Path, before}}));
    EXPECT_EQ(run.profiles.CurrentLayout()->Name, "Media");
    EXPECT_EQ(run.profiles.CurrentLayout()->Keys[7], "x");
    EXPECT_EQ(run.table.ProgramPath(1), "a.exe");
    EXPECT_EQ(run.repeat, (RepeatSettings{9, true}));

    files.FailReplaceWith = {};
    run.Save();  // the next try succeeds
    EXPECT_EQ(ProgramRun(files).Names(), Lines{"Media"});
    EXPECT_EQ(files.Files.size(), 1u);
}

TEST(Settings, EachLoadReadsTheFileOnce) {
    FakeSettingsFile files;
    files.Files[Path] = "[Common]\r\nPrograms=2\r\n";
    const ProgramRun loaded(files);
    EXPECT_EQ(files.Reads, 1);  // the profile list, the table and the repeat settings from one reading
}

}  // namespace

namespace {

// Nothing the user changed or kept is lost: a file the program does not hold
// whole in memory is kept as a backup before a save replaces it, a file that
// cannot be read is never overwritten, and backups are never replaced.
class SettingsStoreTest : public ::testing::Test {
protected:
    const std::string folder = "C:\\Apps\\";
    const std::string path = folder + "remote.ini";
    const std::string backup = folder + "remote.ini.bak";
    FakeSettingsFile files;
    FakeProfileView view;
    ProfileList profiles{view};
    ApplicationTable table;
    SettingsStore store{files, folder};
    RepeatSettings repeat;

    void Start() {
        repeat = store.Load(profiles, table);
    }
    std::string WrittenFor(int profileCount) {
        FakeProfileView otherView;
        ProfileList other(otherView);
        for (int p = 0; p < profileCount; ++p) other.AddProfile("Profile " + std::to_string(p));
        other.SetProfileKey(3, "_ENTER_");
        return SettingsFileText(other, ApplicationTable{}, {});
    }
    std::string Saved() { return SettingsFileText(profiles, table, repeat); }
    // The backups beside remote.ini, by file name.
    std::map<std::string, std::string> Backups() const {
        std::map<std::string, std::string> backups;
        for (const auto& [name, contents] : files.Files)
            if (name != path) backups[name.substr(folder.size())] = contents;
        return backups;
    }
    std::string RefusedSave() {
        try {
            store.SaveSettings(profiles, table, repeat);
        } catch (const std::system_error& error) {
            return error.what();
        }
        ADD_FAILURE() << "the save went through";
        return "";
    }
};

// No file at start, or the one the program wrote itself: the store knows
// that it holds nothing but what memory holds, so every save of the run
// replaces it without a backup, changed or not.
TEST_F(SettingsStoreTest, NoFileOrItsOwnIsReplacedWithoutBackup) {
    const std::optional<std::string> atStart[] = {std::nullopt, WrittenFor(2)};
    for (const std::optional<std::string>& start : atStart) {
        const std::string trace = start ? "its own file" : "no file";
        files.Files.clear();
        if (start) files.Files[path] = *start;
        SettingsStore run(files, folder);
        repeat = run.Load(profiles, table);
        EXPECT_EQ(run.LoadProblem(), std::nullopt) << trace;
        for (const char* added : {"", "New", "Newer"}) {
            if (*added) profiles.AddProfile(added);
            run.SaveSettings(profiles, table, repeat);
            EXPECT_TRUE(Backups().empty()) << trace << ", added " << added;
            EXPECT_EQ(files.Files[path], Saved()) << trace << ", added " << added;
        }
    }
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptOnceBeforeTheFirstSave) {
    // A bad profile count drops the profiles from the list (and from the
    // saved file), but the user's sections survive in the backup.
    std::string damaged = WrittenFor(2);
    damaged.replace(damaged.find("Programs=2"), 10, "Programs=2x");
    files.Files[path] = damaged;
    Start();
    EXPECT_EQ(profiles.ProfileCount(), 0);
    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(files.Files[backup], damaged);
    EXPECT_NE(files.Files[path].find("Programs=0"), std::string::npos);

    // Later saves replace the file they wrote themselves and leave the backup.
    files.Files[backup] = "kept";
    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(Backups(), (std::map<std::string, std::string>{{"remote.ini.bak", "kept"}}));
}

TEST_F(SettingsStoreTest, FileUnreadableAtStartIsSaidAndLeftAloneUntilTheUserChangesSomething) {
    files.Files[path] = WrittenFor(3);
    files.Unreadable.insert(path);
    Start();
    EXPECT_EQ(profiles.ProfileCount(), 0);
    ASSERT_TRUE(store.LoadProblem());
    EXPECT_EQ(store.LoadProblem()->rfind("Cannot read " + path + ": Sharing violation. The program starts with the "
                                         "default settings", 0),
              0u)
        << *store.LoadProblem();
    EXPECT_NE(store.LoadProblem()->find("not overwritten"), std::string::npos);

    // Closes without a change: the file stays, readable or not.
    store.SaveSettings(profiles, table, repeat);
    files.Unreadable.clear();
    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(files.Files[path], WrittenFor(3));
    EXPECT_TRUE(Backups().empty());

    // A change, with the file unreadable again: refused, the file as it was.
    files.Unreadable.insert(path);
    profiles.AddProfile("Mine");
    EXPECT_EQ(RefusedSave().rfind("Cannot save " + path + ": it could not be read when the program started, and it "
                                  "still cannot be read: Sharing violation.",
                                  0),
              0u);
    EXPECT_EQ(files.Files[path], WrittenFor(3));
    EXPECT_TRUE(Backups().empty());

    // Readable again: it is kept, then replaced.
    files.Unreadable.clear();
    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(files.Files[backup], WrittenFor(3));
    EXPECT_EQ(files.Files[path], Saved());
}

TEST_F(SettingsStoreTest, DamagedFileThatCannotBeReadAtTheSaveIsNotOverwritten) {
    files.Files[path] = "[Common]\r\nPrograms=abc\r\n";
    Start();
    files.Unreadable.insert(path);
    EXPECT_EQ(RefusedSave(), "Cannot save " + path +
                                 ": it cannot be read to make sure that replacing it loses nothing: Sharing violation. "
                                 "It is left as it is.");
    EXPECT_EQ(files.Files[path], "[Common]\r\nPrograms=abc\r\n");
}

TEST_F(SettingsStoreTest, FileAnotherProgramWroteMeanwhileIsKept) {
    files.Files[path] = WrittenFor(1);
    Start();
    files.Files[path] = WrittenFor(2);  // written by hand while the program runs
    profiles.AddProfile("Mine");
    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(files.Files[backup], WrittenFor(2));
    EXPECT_EQ(files.Files[path], Saved());

    files.Files.erase(path);  // removed meanwhile: nothing to keep
    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(Backups().size(), 1u);
}

// A marked UTF-8 file whose text is again UTF-8 ("\xC3\xA9" saved as
// "\xC3\x83\xC2\xA9"), with a value longer than the pieces in which it is
// compared: only the bytes the program writes are taken in whole; a file that
// reads the same but is written otherwise is kept before the first save.
TEST_F(SettingsStoreTest, MarkedUtf8FileIsTakenWholeOnlyAsTheProgramWritesIt) {
    FakeProfileView otherView;
    ProfileList other(otherView);
    other.AddProfile("Caf\xC3\xA9");
    std::string value;
    for (int k = 0; k < 100000; ++k) value += "\xC3\xA9";
    other.SetProfileKey(3, value);
    other.SetProfileKey(4, "x\xC3\xA9");
    const std::string own = SettingsFileBytes(files, SettingsFileText(other, ApplicationTable{}, {}));
    ASSERT_EQ(own.rfind("\xEF\xBB\xBF[Common]\r\n", 0), 0u);
    const auto replaced = [&own](const std::string& what, const std::string& by, std::size_t from = 0) {
        std::string bytes = own;
        return bytes.replace(own.find(what, from), what.size(), by);
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool own;
    };
    const Case cases[] = {
        {"the program's own", own, true},
        {"without the mark", own.substr(3), false},
        {"its last line break left out", own.substr(0, own.size() - 2), false},
        {"a line break more", own + "\r\n", false},
        {"a key name in small letters", replaced("Progname=", "progname="), false},
        {"a blank after the last key name", replaced("\r\n4=", "\r\n4 ="), false},
        // Read as "?", written so.
        {"a euro sign amid the long value", replaced("\xC3\x83\xC2\xA9", "\xE2\x82\xAC", own.size() / 2), false},
    };
    for (const Case& c : cases) {
        files.Files = {{path, c.bytes}};
        SettingsStore run(files, folder);
        repeat = run.Load(profiles, table);
        ASSERT_EQ(profiles.ProfileCount(), 1) << c.name;
        run.SaveSettings(profiles, table, repeat);
        EXPECT_EQ(Backups().size(), c.own ? 0u : 1u) << c.name;
        EXPECT_EQ(files.Files.count(backup) && files.Files[backup] == c.bytes, !c.own) << c.name;
    }
}

// The three runs with a held file: the user's original must survive
// the later backups.
TEST_F(SettingsStoreTest, BackupsAreNeverReplaced) {
    const std::string original = WrittenFor(3);
    files.Files[path] = original;
    std::vector<std::string> saved;
    for (int run = 0; run < 3; ++run) {
        FakeProfileView runView;
        ProfileList runProfiles(runView);
        ApplicationTable runTable;
        SettingsStore runStore(files, folder);
        files.Unreadable.insert(path);  // held while the program starts
        const RepeatSettings runRepeat = runStore.Load(runProfiles, runTable);
        files.Unreadable.clear();
        runProfiles.AddProfile("ProgramRun " + std::to_string(run));
        runStore.SaveSettings(runProfiles, runTable, runRepeat);
        saved.push_back(files.Files[path]);
    }
    EXPECT_EQ(Backups(), (std::map<std::string, std::string>{
                             {"remote.ini.bak", original}, {"remote.ini.2.bak", saved[0]}, {"remote.ini.3.bak", saved[1]}}));
}

TEST_F(SettingsStoreTest, ABackupGetsTheNextNumberAndIsNotMadeTwice) {
    // The user removed the older backups; the next one still sorts as newest.
    files.Files[folder + "remote.ini.5.bak"] = "five";
    files.Files[folder + "REMOTE.INI.7.BAK"] = "seven";
    files.Files[path] = "hand-written";
    Start();
    store.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(files.Files[folder + "remote.ini.8.bak"], "hand-written");

    // The same file again, in a later run: the newest backup holds it already.
    files.Files[path] = "hand-written";
    SettingsStore later(files, folder);
    later.Load(profiles, table);
    later.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(Backups().size(), 3u);
}

TEST_F(SettingsStoreTest, ABackupNeverReplacesOneTheListingMissed) {
    struct Unlisted : FakeSettingsFile {
        std::vector<std::string> FileNames(const std::string&) override { return {}; }
    } unlisted;
    unlisted.Files[backup] = "older backup";
    unlisted.Files[path] = "hand-written";
    SettingsStore lost(unlisted, folder);
    lost.Load(profiles, table);
    lost.SaveSettings(profiles, table, repeat);
    EXPECT_EQ(unlisted.Files[backup], "older backup");
    EXPECT_EQ(unlisted.Files[folder + "remote.ini.2.bak"], "hand-written");
}

// Files up to the largest a settings file may be load, whatever they hold:
// the reader's memory stays in proportion to the file for the shapes that
// cost it most (a line for every byte or two, a section every few bytes,
// values of megabytes). Run by the i686 build too, whose address space is
// the one that a reader needing many times the file would exhaust.
TEST_F(SettingsStoreTest, FilesUpToTheLimitLoadWhateverTheyHold) {
    constexpr std::size_t Size = std::size_t{60} << 20;
    const std::string common = "[Common]\r\nPrograms=1\r\nRepeatCount=7\r\n";
    const std::string last = "[Prog0]\r\nProgname=Last\r\n34=x\r\n";
    const std::string applications = "[Applications]\r\n2=player.exe\r\n";
    // Sections of names in base 36, one every 7 to 9 bytes.
    const auto tinySections = [] {
        std::string text;
        text.reserve(Size + 16);
        char name[8];
        for (unsigned number = 0; text.size() < Size; ++number) {
            int length = 0;
            for (unsigned rest = number; length == 0 || rest != 0; rest /= 36) name[length++] = "0123456789abcdefghijklmnopqrstuvwxyz"[rest % 36];
            text += '[';
            text.append(name, static_cast<std::size_t>(length));
            text += "]\n";
        }
        return text;
    };
    const auto lines = [](const char* line) {
        std::string text;
        text.reserve(Size + 16);
        while (text.size() < Size) text += line;
        return text;
    };
    std::string longValues = "[Prog0]\r\nProgname=Last\r\n";
    for (int b = 0; b < ButtonCount; ++b)
        longValues += std::to_string(b) + "=" + std::string(b == 34 ? 1 : Size / ButtonCount, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::string text;
    };
    Case cases[] = {
        {"line feeds", std::string(Size, '\n') + common + last + applications},
        {"tiny sections", common + tinySections() + last + applications},
        {"one-letter keys", common + last + "[Keys]\n" + lines("a\n") + applications},
        {"keys without a section", lines("a\n") + common + last + applications},
        {"long values", common + std::move(longValues) + applications},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.text.size(), MaxSettingsFileSize);
        FakeSettingsFile bigFiles;
        bigFiles.Files[path] = std::move(c.text);
        FakeProfileView bigView;
        ProfileList loadedProfiles{bigView};
        ApplicationTable loadedTable;
        SettingsStore bigStore{bigFiles, folder};
        EXPECT_EQ(bigStore.Load(loadedProfiles, loadedTable).RepeatCount, 7);
        EXPECT_EQ(bigStore.LoadProblem(), std::nullopt);
        ASSERT_EQ(loadedProfiles.ProfileCount(), 1);
        EXPECT_EQ(loadedProfiles.FirstLayout()->Name, "Last");
        EXPECT_EQ(loadedProfiles.FirstLayout()->Keys[34], "x");
        EXPECT_EQ(loadedTable.ProgramPath(2), "player.exe");
    }
}

// Memory that runs out while the file is taken in has the outcome of a file
// that cannot be read: the defaults, the error box, and the file left alone.
TEST_F(SettingsStoreTest, AFileTooLargeForTheMemoryLeftCountsAsUnreadable) {
    struct OutOfMemory : FakeSettingsFile {
        std::string AnsiText(std::u16string_view) override { throw std::bad_alloc(); }
    } outOfMemory;
    const std::string utf8 = "\xEF\xBB\xBF" + WrittenFor(2);
    outOfMemory.Files[path] = utf8;
    SettingsStore lowStore{outOfMemory, folder};
    const RepeatSettings loaded = lowStore.Load(profiles, table);
    EXPECT_EQ(loaded, RepeatSettings{});
    EXPECT_EQ(profiles.ProfileCount(), 0);
    ASSERT_TRUE(lowStore.LoadProblem());
    EXPECT_EQ(lowStore.LoadProblem()->rfind("Cannot read " + path + ": There is not enough memory to read it. The "
                                            "program starts with the default settings",
                                            0),
              0u)
        << *lowStore.LoadProblem();
    lowStore.SaveSettings(profiles, table, loaded);
    EXPECT_EQ(outOfMemory.Files, (std::map<std::string, std::string>{{path, utf8}}));
}

TEST(SettingsBackup, Names) {
    EXPECT_EQ(BackupFileName(1), "remote.ini.bak");
    EXPECT_EQ(BackupFileName(12), "remote.ini.12.bak");
    const std::pair<const char*, int> names[] = {
        {"remote.ini.bak", 1}, {"Remote.INI.Bak", 1},  {"remote.ini.2.bak", 2}, {"remote.ini.123456.bak", 123456},
        {"remote.ini", 0},     {"remote.ini.tmp", 0},  {"remote.ini.1.bak", 0}, {"remote.ini.02.bak", 0},
        {"remote.ini..bak", 0}, {"remote.ini.2x.bak", 0}, {"remote.ini.1234567.bak", 0}, {"remote.ini.bak.bak", 0},
        {"xremote.ini.2.bak", 0},
    };
    for (const auto& [name, number] : names) EXPECT_EQ(BackupNumber(name), number) << name;
}

TEST_F(SettingsStoreTest, FailedBackupMeansNoSave) {
    files.Files[path] = "[Common]\r\nPrograms=abc\r\n";
    Start();
    files.FailReplaceWith = std::make_error_code(std::errc::no_space_on_device);
    const std::string message = RefusedSave();
    EXPECT_EQ(message.rfind("Cannot save " + path + ": a copy of it could not be kept first, so it is left as it is. "
                            "Cannot save " + backup, 0),
              0u)
        << message;
    EXPECT_EQ(files.Files[path], "[Common]\r\nPrograms=abc\r\n");
}

}  // namespace

namespace {

// Section Lirc: read and written back with the rest, last, and only when it
// holds a server or a binding; a file without it is written as before.
TEST(Settings, TheLircSectionRoundTripsAndIsWrittenOnlyWhenItHoldsSomething) {
    const std::string common = "[Common]\r\nPrograms=0\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n[Applications]\r\nEPAR=0\r\n";
    std::string paths;
    for (int b = 0; b < ButtonCount; ++b) paths += std::to_string(b) + "=\r\n";
    const std::string plain = common + paths + "\r\n";
    const struct {
        const char* lirc;          // the section as the file holds it
        const char* server;        // what the load gives
        std::vector<std::pair<int, const char*>> bindings;
        const char* written;       // the section as a save writes it
    } cases[] = {
        {"", "", {}, ""},
        {"[Lirc]\r\nServer=localhost\r\n\r\n", "localhost", {}, "[Lirc]\r\nServer=localhost\r\n\r\n"},
        {"[Lirc]\r\nServer=[::1]:8765\r\n5=KEY_OK *\r\n27=KEY_VOLUMEUP myremote\r\n\r\n", "[::1]:8765",
         {{5, "KEY_OK *"}, {27, "KEY_VOLUMEUP myremote"}},
         "[Lirc]\r\nServer=[::1]:8765\r\n5=KEY_OK *\r\n27=KEY_VOLUMEUP myremote\r\n\r\n"},
        // Bindings alone; blanks around the names; a value no server could
        // send is left out (and the file, not taken whole, kept as a backup).
        {"[lirc]\r\n3 = KEY_1   myremote \r\n4=KEY_2 my remote\r\n9=onlyonename\r\n", "", {{3, "KEY_1 myremote"}},
         "[Lirc]\r\nServer=\r\n3=KEY_1 myremote\r\n\r\n"},
        // A section with nothing in it is not written.
        {"[Lirc]\r\nServer=\r\n", "", {}, ""},
    };
    for (const auto& c : cases) {
        FakeSettingsFile files;
        files.Files[Path] = plain + c.lirc;
        ProgramRun run(files);
        EXPECT_EQ(run.store.Lirc().Server, c.server) << c.lirc;
        for (int b = 0; b < ButtonCount; ++b) {
            const auto& binding = run.store.Lirc().Bindings[static_cast<ButtonIndex>(b)];
            std::string expected;
            for (const auto& [button, value] : c.bindings)
                if (button == b) expected = value;
            EXPECT_EQ(binding ? FormatLircBinding(*binding) : "", expected) << c.lirc << " button " << b;
        }
        run.Save();
        EXPECT_EQ(files.Files[Path], plain + c.written) << c.lirc;
        // Written as read: no backup, unless the section was not the program's own text.
        const bool own = std::string(c.lirc) == c.written;
        EXPECT_EQ(files.Files.count(Folder + SettingsBackupFileName), own ? 0u : 1u) << c.lirc;
    }

    // The program's own changes to it are saved, last in the file.
    FakeSettingsFile files;
    ProgramRun run(files);
    run.profiles.AddProfile("Player");
    LircSettings lirc;
    lirc.Server = "lirc-pi.local";
    lirc.Bindings.Set(27, LircBinding{"KEY_VOLUMEUP", "*"});
    run.store.SaveSettings(run.profiles, run.table, run.repeat, lirc);
    const std::string saved = files.Files[Path];
    const std::string section = "\r\n\r\n[Lirc]\r\nServer=lirc-pi.local\r\n27=KEY_VOLUMEUP *\r\n\r\n";
    EXPECT_EQ(saved.substr(saved.size() - section.size()), section);
    EXPECT_EQ(ProgramRun(files).store.Lirc(), lirc);
}

}  // namespace

namespace {

// Section Keys: after Lirc, only when a button has a key, a line per bound
// button in button order; a value that names no key is left out, and such a
// file, not the program's own text, is kept as a backup at the next save.
TEST(Settings, TheKeysSectionRoundTripsAfterLircAndOnlyWhenItHoldsAKey) {
    const std::string common = "[Common]\r\nPrograms=0\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n[Applications]\r\nEPAR=0\r\n";
    std::string paths;
    for (int b = 0; b < ButtonCount; ++b) paths += std::to_string(b) + "=\r\n";
    const std::string plain = common + paths + "\r\n";
    const std::string lirc = "[Lirc]\r\nServer=localhost\r\n\r\n";
    const struct {
        std::string file;  // after the plain sections
        std::vector<std::pair<int, const char*>> keys;
        std::string written;
    } cases[] = {
        {"", {}, ""},
        {"[Keys]\r\n3=_F13_\r\n15=f\r\n21=_PLAY_\r\n\r\n", {{3, "_F13_"}, {15, "f"}, {21, "_PLAY_"}},
         "[Keys]\r\n3=_F13_\r\n15=f\r\n21=_PLAY_\r\n\r\n"},
        {lirc + "[Keys]\r\n27=_VOLUP_\r\n\r\n", {{27, "_VOLUP_"}}, lirc + "[Keys]\r\n27=_VOLUP_\r\n\r\n"},
        // Written after Lirc and in button order whatever the file's order;
        // a blank is quoted, as the reader needs.
        {"[keys]\r\n21=_PLAY_\r\n2=\" \"\r\n\r\n" + lirc, {{2, " "}, {21, "_PLAY_"}},
         lirc + "[Keys]\r\n2=\" \"\r\n21=_PLAY_\r\n\r\n"},
        // Values that name no key are left out.
        {"[Keys]\r\n1=_SHDN_\r\n2=_WAIT_\r\n3=ab\r\n4=_play_\r\n5=_MUTE_\r\n", {{5, "_MUTE_"}},
         "[Keys]\r\n5=_MUTE_\r\n\r\n"},
        {"[Keys]\r\n1=_CTRLDN_\r\n", {}, ""},
    };
    for (const auto& c : cases) {
        FakeSettingsFile files;
        files.Files[Path] = plain + c.file;
        ProgramRun run(files);
        for (int b = 0; b < ButtonCount; ++b) {
            const auto& key = run.store.Keys().Bindings[static_cast<ButtonIndex>(b)];
            std::string expected;
            for (const auto& [button, value] : c.keys)
                if (button == b) expected = value;
            EXPECT_EQ(key ? FormatKeyName(*key) : "", expected) << c.file << " button " << b;
        }
        run.Save();
        EXPECT_EQ(files.Files[Path], plain + c.written) << c.file;
        const bool own = c.file == c.written;
        EXPECT_EQ(files.Files.count(Folder + SettingsBackupFileName), own ? 0u : 1u) << c.file;
        if (!own) EXPECT_EQ(files.Files[Folder + SettingsBackupFileName], plain + c.file);
    }

    // The program's own bindings are saved and read back.
    FakeSettingsFile files;
    ProgramRun run(files);
    KeySettings keys;
    keys.Bindings.Set(0, ParseKeyName("_HOME_"));
    keys.Bindings.Set(34, ParseKeyName("z"));
    run.store.SaveSettings(run.profiles, run.table, run.repeat, LircSettings{}, keys);
    const std::string saved = files.Files[Path];
    const std::string section = "\r\n\r\n[Keys]\r\n0=_HOME_\r\n34=z\r\n\r\n";
    EXPECT_EQ(saved.substr(saved.size() - section.size()), section);
    EXPECT_EQ(ProgramRun(files).store.Keys(), keys);
}

}  // namespace

namespace {

// Section Feedback: OnScreen read as DisableRepeat is (any non-zero number
// is on), written after Lirc and Keys as OnScreen=1, only when on.
TEST(Settings, TheFeedbackSectionRoundTripsLastAndOnlyWhenOn) {
    const std::string common = "[Common]\r\nPrograms=0\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n[Applications]\r\nEPAR=0\r\n";
    std::string paths;
    for (int b = 0; b < ButtonCount; ++b) paths += std::to_string(b) + "=\r\n";
    const std::string plain = common + paths + "\r\n";
    const std::string lirc = "[Lirc]\r\nServer=localhost\r\n\r\n";
    const std::string keys = "[Keys]\r\n21=_PLAY_\r\n\r\n";
    const std::string on = "[Feedback]\r\nOnScreen=1\r\n\r\n";
    const struct {
        std::string file;  // after the plain sections
        bool onScreen;
        std::string written;
    } cases[] = {
        {"", false, ""},
        {on, true, on},
        {lirc + keys + on, true, lirc + keys + on},
        // Read as DisableRepeat is: a number other than 0 is on, a word is off.
        {"[feedback]\r\nOnScreen=-1\r\n", true, on},
        {"[Feedback]\r\nOnScreen=yes\r\n", false, ""},
        {"[Feedback]\r\nOnScreen=0\r\n\r\n", false, ""},
        // Written after Lirc and Keys whatever the file's order.
        {on + keys + lirc, true, lirc + keys + on},
    };
    for (const auto& c : cases) {
        FakeSettingsFile files;
        files.Files[Path] = plain + c.file;
        ProgramRun run(files);
        EXPECT_EQ(run.store.Feedback().OnScreen, c.onScreen) << c.file;
        run.Save();
        EXPECT_EQ(files.Files[Path], plain + c.written) << c.file;
        const bool own = c.file == c.written;
        EXPECT_EQ(files.Files.count(Folder + SettingsBackupFileName), own ? 0u : 1u) << c.file;
    }

    // Turned on and off by the program, and read back; the other sections stay.
    FakeSettingsFile files;
    files.Files[Path] = plain + lirc + keys;
    ProgramRun run(files);
    for (const bool onScreen : {true, false}) {
        run.store.SaveSettings(run.profiles, run.table, run.repeat, run.store.Lirc(), run.store.Keys(),
                               run.store.Hid(), FeedbackSettings{onScreen});
        EXPECT_EQ(files.Files[Path], plain + lirc + keys + (onScreen ? on : "")) << onScreen;
        EXPECT_EQ(ProgramRun(files).store.Feedback().OnScreen, onScreen);
        // A save that does not name it keeps it as it is.
        run.Save();
        EXPECT_EQ(files.Files[Path], plain + lirc + keys + (onScreen ? on : "")) << onScreen;
    }
}

}  // namespace

namespace {

// Section Hid: after Keys and before Feedback, only when a button has a
// usage, a line per bound button in button order as FormatHidBinding writes
// it; a value ParseHidBinding refuses is left out, and such a file is kept as
// a backup at the next save, as for Keys.
TEST(Settings, TheHidSectionRoundTripsBetweenKeysAndFeedbackAndOnlyWhenItHoldsAUsage) {
    const std::string common = "[Common]\r\nPrograms=0\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n[Applications]\r\nEPAR=0\r\n";
    std::string paths;
    for (int b = 0; b < ButtonCount; ++b) paths += std::to_string(b) + "=\r\n";
    const std::string plain = common + paths + "\r\n";
    const std::string keys = "[Keys]\r\n21=_PLAY_\r\n\r\n";
    const std::string on = "[Feedback]\r\nOnScreen=1\r\n\r\n";
    const struct {
        std::string file;  // after the plain sections
        std::vector<std::pair<int, const char*>> usages;
        std::string written;
    } cases[] = {
        {"", {}, ""},
        {"[Hid]\r\n5=000C:0041@1784:0008\r\n31=FFBC:5B\r\n\r\n", {{5, "000C:0041@1784:0008"}, {31, "FFBC:5B"}},
         "[Hid]\r\n5=000C:0041@1784:0008\r\n31=FFBC:5B\r\n\r\n"},
        {keys + "[Hid]\r\n0=FFBC:25\r\n\r\n" + on, {{0, "FFBC:25"}}, keys + "[Hid]\r\n0=FFBC:25\r\n\r\n" + on},
        // Written between Keys and Feedback and in button order, as the
        // program writes a usage, whatever the file's order and case.
        {on + "[hid]\r\n31=ffbc:005b\r\n5=c:41\r\n\r\n" + keys, {{5, "000C:0041"}, {31, "FFBC:5B"}},
         keys + "[Hid]\r\n5=000C:0041\r\n31=FFBC:5B\r\n\r\n" + on},
        // Values that name no usage, or one Windows handles, are left out.
        {"[Hid]\r\n1=FFBC\r\n2=000C:00E9\r\n3=1:30\r\n4=FFBC:5B@1784\r\n6=0:5\r\n7=FFBC:5C\r\n",
         {{7, "FFBC:5C"}}, "[Hid]\r\n7=FFBC:5C\r\n\r\n"},
        {"[Hid]\r\n1=KEY_RED\r\n", {}, ""},
    };
    for (const auto& c : cases) {
        FakeSettingsFile files;
        files.Files[Path] = plain + c.file;
        ProgramRun run(files);
        for (int b = 0; b < ButtonCount; ++b) {
            const auto& binding = run.store.Hid().Bindings[static_cast<ButtonIndex>(b)];
            std::string expected;
            for (const auto& [button, value] : c.usages)
                if (button == b) expected = value;
            EXPECT_EQ(binding ? FormatHidBinding(*binding) : "", expected) << c.file << " button " << b;
        }
        run.Save();
        EXPECT_EQ(files.Files[Path], plain + c.written) << c.file;
        const bool own = c.file == c.written;
        EXPECT_EQ(files.Files.count(Folder + SettingsBackupFileName), own ? 0u : 1u) << c.file;
        if (!own) EXPECT_EQ(files.Files[Folder + SettingsBackupFileName], plain + c.file);
    }

    // The program's own bindings are saved and read back; a save that does
    // not name the section keeps it as it is.
    FakeSettingsFile files;
    ProgramRun run(files);
    HidSettings hid;
    hid.Bindings.Set(0, ParseHidBinding("FFBC:25"));
    hid.Bindings.Set(34, ParseHidBinding("FF00:1234@045E:006D"));
    run.store.SaveSettings(run.profiles, run.table, run.repeat, LircSettings{}, KeySettings{}, hid);
    const std::string section = "\r\n\r\n[Hid]\r\n0=FFBC:25\r\n34=FF00:1234@045E:006D\r\n\r\n";
    std::string saved = files.Files[Path];
    EXPECT_EQ(saved.substr(saved.size() - section.size()), section);
    EXPECT_EQ(ProgramRun(files).store.Hid(), hid);
    run.Save();
    EXPECT_EQ(files.Files[Path], saved);
    EXPECT_EQ(files.Files.count(Folder + SettingsBackupFileName), 0u);
}

}  // namespace
