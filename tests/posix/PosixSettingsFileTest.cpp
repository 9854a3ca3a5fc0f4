// The POSIX settings file port that native tests, benchmarks and fuzzers use:
// it must fail as the Win32 adapter does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "support/PosixSettingsFile.h"

using namespace telvo::remote;
using namespace telvo::config;

namespace {

class PosixSettingsFileTest : public ::testing::Test {
protected:
    std::string folder;
    std::string path;
    PosixSettingsFile files;

    void SetUp() override {
        char name[] = "/tmp/remote-posix-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder = std::string(name) + "/";
        path = SettingsPath(folder);
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    bool Exists(const std::string& p) const { return ::access(p.c_str(), F_OK) == 0; }
};

// Two runs of the program through the disk: the first starts without a file
// and saves (over a temporary file a killed save left), the second gets it
// all back and takes the file in whole, so its save keeps no backup.
TEST_F(PosixSettingsFileTest, SavesAndLoadsThroughTheDisk) {
    EXPECT_EQ(files.ReadWholeFile(path).Result, FileRead::Outcome::Missing);
    ::close(::open((path + ".tmp").c_str(), O_CREAT | O_WRONLY, 0644));  // left by a killed save
    {
        FakeProfileView view;
        ProfileList profiles{view};
        ApplicationTable table;
        SettingsStore store(files, folder);
        EXPECT_EQ(store.Load(profiles, table), RepeatSettings{});
        profiles.AddProfile(" Media ");
        profiles.SetProfileKey(0, " ");
        store.SaveSettings(profiles, table, {8, false});
    }
    EXPECT_FALSE(Exists(path + ".tmp"));

    FakeProfileView loadedView;
    ProfileList loaded{loadedView};
    ApplicationTable table;
    SettingsStore store(files, folder);
    const RepeatSettings repeat = store.Load(loaded, table);
    EXPECT_EQ(repeat, (RepeatSettings{8, false}));
    EXPECT_EQ(loaded.FirstLayout()->Name, " Media ");
    EXPECT_EQ(loaded.FirstLayout()->Keys[0], " ");
    store.SaveSettings(loaded, table, repeat);
    std::vector<std::string> names = files.FileNames(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "remote.ini"}));
}

TEST_F(PosixSettingsFileTest, FailuresKeepTheOldFileAndLeaveNoTemporary) {
    struct Case {
        const char* name;
        std::string target;
        int error;
    };
    files.ReplaceWholeFile(path, "old");
    ::chmod(path.c_str(), 0444);  // refused even for root, as on Windows
    ::mkdir((folder + "folder.ini").c_str(), 0755);
    const Case cases[] = {
        {"read-only file", path, EACCES},
        {"missing folder", folder + "none/remote.ini", ENOENT},
        {"a folder in the way", folder + "folder.ini", EISDIR},
    };
    for (const Case& c : cases) {
        try {
            files.ReplaceWholeFile(c.target, "new");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), c.error) << c.name;
            EXPECT_NE(std::string(error.what()).find(c.target), std::string::npos) << error.what();
        }
        EXPECT_FALSE(Exists(c.target + ".tmp")) << c.name;
    }
    EXPECT_EQ(files.ReadWholeFile(path).Bytes, "old");
}

// A leftover of a killed save that cannot be reused does not stop the save:
// another temporary name is taken, and the leftover is left alone.
TEST_F(PosixSettingsFileTest, ALeftoverTemporaryInTheWayIsLeftAlone) {
    struct Case {
        const char* name;
        void (*make)(const std::string& temporary);
    };
    const Case cases[] = {
        {"read-only file", [](const std::string& t) { ::close(::open(t.c_str(), O_CREAT | O_WRONLY, 0444)); }},
        {"folder", [](const std::string& t) { ::mkdir(t.c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        std::system(("rm -rf '" + folder + "'*").c_str());
        c.make(path + ".tmp");
        ::close(::open((path + ".1.tmp").c_str(), O_CREAT | O_WRONLY, 0644));  // an older leftover of the same kind
        files.ReplaceWholeFile(path, "new");
        EXPECT_EQ(files.ReadWholeFile(path).Bytes, "new") << c.name;
        EXPECT_TRUE(Exists(path + ".tmp")) << c.name;
        EXPECT_TRUE(Exists(path + ".1.tmp")) << c.name;
        EXPECT_FALSE(Exists(path + ".2.tmp")) << c.name;
    }
    // A temporary file that cannot be made is named in the error.
    try {
        files.ReplaceWholeFile(folder + "none/remote.ini", "new");
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot save " + folder + "none/remote.ini: cannot write the temporary "
                                                  "file " + folder + "none/remote.ini.tmp: ",
                                                  0),
                  0u)
            << error.what();
    }
}

TEST_F(PosixSettingsFileTest, ReadsTellMissingFromUnreadable) {
    ::mkdir((folder + "folder.ini").c_str(), 0755);
    const std::string large = folder + "large.ini";
    ::close(::open(large.c_str(), O_CREAT | O_WRONLY, 0644));
    ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(MaxSettingsFileSize) + 1), 0);  // sparse
    const std::string limit = folder + "limit.ini";
    ::close(::open(limit.c_str(), O_CREAT | O_WRONLY, 0644));
    ASSERT_EQ(::truncate(limit.c_str(), static_cast<off_t>(MaxSettingsFileSize)), 0);

    EXPECT_EQ(files.ReadWholeFile(folder + "none.ini").Result, FileRead::Outcome::Missing);
    EXPECT_EQ(files.ReadWholeFile(folder + "none/remote.ini").Result, FileRead::Outcome::Missing);
    const FileRead ofFolder = files.ReadWholeFile(folder + "folder.ini");
    EXPECT_EQ(ofFolder.Result, FileRead::Outcome::Unreadable);
    EXPECT_EQ(ofFolder.Problem, "It is a folder, not a file.");
    const FileRead tooLarge = files.ReadWholeFile(large);
    EXPECT_EQ(tooLarge.Result, FileRead::Outcome::Unreadable);
    EXPECT_EQ(tooLarge.Problem, TooLargeProblem);
    EXPECT_EQ(files.ReadWholeFile(limit).Bytes.size(), MaxSettingsFileSize);
}

TEST_F(PosixSettingsFileTest, CreateNeverReplaces) {
    EXPECT_TRUE(files.CreateWholeFile(folder + "new.bak", "first"));
    EXPECT_FALSE(files.CreateWholeFile(folder + "new.bak", "second"));
    EXPECT_EQ(files.ReadWholeFile(folder + "new.bak").Bytes, "first");
    std::vector<std::string> names = files.FileNames(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "new.bak"}));
}

}  // namespace
