// The POSIX settings file port that native tests, benchmarks and fuzzers use:
// it must fail as the Win32 adapter does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "support/PosixSettingsFile.h"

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

TEST_F(PosixSettingsFileTest, SavesAndLoadsThroughTheDisk) {
    EXPECT_FALSE(files.ReadWholeFile(path));
    ::close(::open((path + ".tmp").c_str(), O_CREAT | O_WRONLY, 0644));  // left by a killed save
    FakeProfileView view;
    ProfileList profiles{view};
    profiles.AddProfile(" Media ");
    profiles.SetProfileKey(0, " ");
    SaveSettings(files, folder, profiles, ApplicationTable{}, {8, false});
    EXPECT_FALSE(Exists(path + ".tmp"));

    FakeProfileView loadedView;
    ProfileList loaded{loadedView};
    EXPECT_EQ(LoadSettings(files, folder, loaded), (RepeatSettings{8, false}));
    EXPECT_EQ(loaded.FirstLayout()->Name, " Media ");
    EXPECT_EQ(loaded.FirstLayout()->Keys[0], " ");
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
    EXPECT_EQ(files.ReadWholeFile(path), "old");
    EXPECT_FALSE(files.ReadWholeFile(folder + "folder.ini"));  // unreadable counts as missing
}

}  // namespace
